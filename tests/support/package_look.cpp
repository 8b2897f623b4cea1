#include "tests/support/package_look.h"

#include <expat.h>

#include <functional>
#include <optional>
#include <string_view>

#include "tests/support/zip_fixture.h"

namespace veskaro::fixtures {

namespace {

using Attributes = std::map<std::string, std::string>;
using Visit = std::function<void(const std::vector<std::string>& path, const Attributes& attributes)>;

std::string localName(std::string_view name) {
    const auto colon = name.rfind(':');
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
}

struct Walk {
    std::vector<std::string> path;
    const Visit* visit;
};

// Calls `visit` for every element with the local names from the root down to it.
bool walk(const std::string& xml, const Visit& visit) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    Walk state{{}, &visit};
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** raw) {
            auto& w = *static_cast<Walk*>(data);
            w.path.push_back(localName(name));
            Attributes attributes;
            for (const XML_Char** a = raw; *a; a += 2) attributes[localName(a[0])] = a[1];
            (*w.visit)(w.path, attributes);
        },
        [](void* data, const XML_Char*) { static_cast<Walk*>(data)->path.pop_back(); });
    const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

bool endsWith(const std::vector<std::string>& path, std::initializer_list<std::string_view> tail) {
    if (path.size() < tail.size()) return false;
    auto at = path.end() - static_cast<std::ptrdiff_t>(tail.size());
    for (std::string_view name : tail)
        if (*at++ != name) return false;
    return true;
}

std::string builtInFormat(int id) {
    switch (id) {
        case 0: return "General";
        case 1: return "0";
        case 2: return "0.00";
        case 49: return "@";
        default: return "built-in " + std::to_string(id);
    }
}

std::string get(const Attributes& attributes, const std::string& name, std::string fallback = {}) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? fallback : found->second;
}

struct Styles {
    std::map<int, std::string> numberFormats;
    std::vector<double> fontSizes;
    std::vector<std::pair<int, int>> cellFormats;  // number format id, font id

    std::string numberFormat(std::size_t style) const {
        if (style >= cellFormats.size()) return "General";
        const int id = cellFormats[style].first;
        const auto custom = numberFormats.find(id);
        return custom != numberFormats.end() ? custom->second : builtInFormat(id);
    }
    double fontSize(std::size_t style) const {
        const auto font = static_cast<std::size_t>(style < cellFormats.size() ? cellFormats[style].second : 0);
        return font < fontSizes.size() ? fontSizes[font] : 0;
    }
};

std::optional<Styles> readStyles(const std::string& xml) {
    Styles styles;
    const bool ok = walk(xml, [&](const std::vector<std::string>& path, const Attributes& a) {
        if (endsWith(path, {"numFmts", "numFmt"})) {
            styles.numberFormats[std::stoi(get(a, "numFmtId", "0"))] = get(a, "formatCode");
        } else if (endsWith(path, {"fonts", "font"})) {
            styles.fontSizes.push_back(0);
        } else if (endsWith(path, {"fonts", "font", "sz"})) {
            styles.fontSizes.back() = std::stod(get(a, "val", "0"));
        } else if (endsWith(path, {"cellXfs", "xf"})) {
            styles.cellFormats.emplace_back(std::stoi(get(a, "numFmtId", "0")), std::stoi(get(a, "fontId", "0")));
        }
    });
    if (!ok) return std::nullopt;
    return styles;
}

const std::string* part(const std::vector<ZipEntry>& entries, std::string_view name) {
    for (const auto& entry : entries)
        if (entry.name == name) return &entry.bytes;
    return nullptr;
}

}  // namespace

SheetLook lookAtFirstSheet(const std::filesystem::path& xlsx) {
    SheetLook look;
    const auto entries = readZip(xlsx);
    if (!entries) {
        look.error = "not a zip package";
        return look;
    }
    const std::string* stylesXml = part(*entries, "xl/styles.xml");
    const std::string* sheetXml = part(*entries, "xl/worksheets/sheet1.xml");
    const std::string* workbookXml = part(*entries, "xl/workbook.xml");
    if (!stylesXml || !sheetXml || !workbookXml) {
        look.error = "a part is missing";
        return look;
    }
    const auto styles = readStyles(*stylesXml);
    if (!styles) {
        look.error = "styles are not well-formed";
        return look;
    }
    look.defaultFontSize = styles->fontSize(0);
    std::string currentCell;
    const bool sheetOk = walk(*sheetXml, [&](const std::vector<std::string>& path, const Attributes& a) {
        const std::string& element = path.back();
        if (element == "sheetView") {
            look.tabSelected = get(a, "tabSelected") == "1";
        } else if (element == "selection") {
            look.activeCell = get(a, "activeCell", "A1");
            look.selection = get(a, "sqref", "A1");
        } else if (element == "col") {
            const std::size_t style = static_cast<std::size_t>(std::stoul(get(a, "style", "0")));
            look.columns.push_back({static_cast<std::uint32_t>(std::stoul(get(a, "min", "0"))),
                                    static_cast<std::uint32_t>(std::stoul(get(a, "max", "0"))),
                                    std::stod(get(a, "width", "0")), a.count("style") ? styles->fontSize(style) : 0});
        } else if (element == "c") {
            currentCell = get(a, "r");
            const std::size_t style = static_cast<std::size_t>(std::stoul(get(a, "s", "0")));
            look.cells[currentCell] = {styles->numberFormat(style), styles->fontSize(style), false};
        } else if ((element == "v" || element == "is") && path.size() >= 2 && path[path.size() - 2] == "c") {
            look.cells[currentCell].hasValue = true;
        }
    });
    bool firstActive = true;
    const bool workbookOk = walk(*workbookXml, [&](const std::vector<std::string>& path, const Attributes& a) {
        if (path.back() == "workbookView") firstActive = get(a, "activeTab", "0") == "0";
    });
    look.activeTabIsFirst = firstActive;
    if (!sheetOk || !workbookOk) look.error = "a part is not well-formed";
    return look;
}

}  // namespace veskaro::fixtures
