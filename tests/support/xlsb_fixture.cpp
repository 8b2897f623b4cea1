#include "tests/support/xlsb_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>

#include "tools/xml_escape.h"

namespace veskaro::fixtures {

namespace {

// Record numbers as the binary file format gives them; written out here rather than
// shared with the reader, so a wrong number on one side shows as a failing test.
enum Rt : std::uint32_t {
    kRowHdr = 0x0000,
    kCellBlank = 0x0001,
    kCellRk = 0x0002,
    kCellError = 0x0003,
    kCellBool = 0x0004,
    kCellReal = 0x0005,
    kCellSt = 0x0006,
    kCellIsst = 0x0007,
    kFmlaString = 0x0008,
    kFmlaNum = 0x0009,
    kFmlaBool = 0x000A,
    kFmlaError = 0x000B,
    kSstItem = 0x0013,
    kFmt = 0x002C,
    kXf = 0x002F,
    kWbProp = 0x0099,
    kBeginStyleSheet = 0x0116,
    kEndStyleSheet = 0x0117,
    kBeginFmts = 0x0267,
    kEndFmts = 0x0268,
    kBeginCellXfs = 0x0269,
    kEndCellXfs = 0x026A,
    kBeginCellStyleXfs = 0x0272,
    kEndCellStyleXfs = 0x0273,
    kBeginSheet = 0x0081,
    kEndSheet = 0x0082,
    kBeginBook = 0x0083,
    kEndBook = 0x0084,
    kBeginBundleShs = 0x008F,
    kEndBundleShs = 0x0090,
    kBeginSheetData = 0x0091,
    kEndSheetData = 0x0092,
    kWsDim = 0x0094,
    kBundleSh = 0x009C,
    kBeginSst = 0x009F,
    kEndSst = 0x00A0,
    kDrawing = 0x0226,
    kBeginComments = 0x0274,
    kEndComments = 0x0275,
    kBeginCommentAuthors = 0x0276,
    kEndCommentAuthors = 0x0277,
    kCommentAuthor = 0x0278,
    kBeginCommentList = 0x0279,
    kEndCommentList = 0x027A,
    kBeginComment = 0x027B,
    kEndComment = 0x027C,
    kCommentText = 0x027D,
};

constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kMsRelNs = "http://schemas.microsoft.com/office/2006/relationships/";

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (i + length > utf8.size()) throw std::invalid_argument("cut UTF-8 in fixture text");
        char32_t cp = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string u16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::string f64(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    std::string out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    return out;
}

double rkDecode(std::uint32_t rk) {
    double v = 0;
    if (rk & 2) {
        v = static_cast<std::int32_t>(rk) >> 2;
    } else {
        const std::uint64_t bits = std::uint64_t(rk & ~3u) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// The RK forms tried in turn: integer, integer hundredths, high bits of the double,
// high bits of the double times 100; the first that reads back exactly is used.
std::optional<std::uint32_t> rkEncode(double value) {
    std::vector<std::uint32_t> candidates;
    for (const bool x100 : {false, true}) {
        const double v = x100 ? value * 100 : value;
        if (std::floor(v) == v && v >= -(1 << 29) && v < (1 << 29))
            candidates.push_back((static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) << 2) | 2u | (x100 ? 1u : 0u));
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        candidates.push_back((static_cast<std::uint32_t>(bits >> 32) & ~3u) | (x100 ? 1u : 0u));
    }
    for (const auto rk : candidates)
        if (rkDecode(rk) == value) return rk;
    return std::nullopt;
}

std::optional<std::uint8_t> errorCode(std::string_view text) {
    static const std::map<std::string_view, std::uint8_t> kCodes = {
        {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
        {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A},    {"#GETTING_DATA", 0x2B},
    };
    const auto it = kCodes.find(text);
    if (it == kCodes.end()) return std::nullopt;
    return it->second;
}

// A cell's column and style (no phonetic display).
std::string cellHead(const CellRef& at, std::uint32_t style) { return xlsbU32(at.col) + xlsbU32(style); }

// BrtXF: parent style, number format, then font, fill, border, rotation, indent and
// flags left 0.
std::string xfRecord(std::uint16_t format) { return xlsbRecord(kXf, u16(0) + u16(format) + std::string(12, '\0')); }

// The styles part: cell style 0 is General, each further one has a format the cells
// use, built in or defined here from id 164 on as a writer numbers them. The one
// style template (BrtBeginCellStyleXFs) has a date format that no cell names, so a
// reader counting its BrtXF as a cell style shows.
class StyleTable {
public:
    std::uint32_t styleOf(const NumberFormat& format) {
        if (format.code.empty() && format.id == 0) return 0;
        const std::string key = format.code.empty() ? "#" + std::to_string(format.id) : format.code;
        const auto [it, added] = styles_.emplace(key, static_cast<std::uint32_t>(formats_.size() + 1));
        if (added) formats_.push_back(format);
        return it->second;
    }
    bool empty() const { return formats_.empty(); }
    std::string part() const {
        std::string defined, cellStyles = xfRecord(0);
        std::uint16_t next = 164;
        std::uint32_t count = 0;
        for (const NumberFormat& format : formats_) {
            std::uint16_t id = format.id;
            if (!format.code.empty()) {
                id = next++;
                defined += xlsbRecord(kFmt, u16(id) + xlsbWideString(format.code));
                ++count;
            }
            cellStyles += xfRecord(id);
        }
        return xlsbRecord(kBeginStyleSheet, {}) + xlsbRecord(kBeginFmts, xlsbU32(count)) + defined +
               xlsbRecord(kEndFmts, {}) + xlsbRecord(kBeginCellStyleXfs, xlsbU32(1)) + xfRecord(14) +
               xlsbRecord(kEndCellStyleXfs, {}) +
               xlsbRecord(kBeginCellXfs, xlsbU32(static_cast<std::uint32_t>(formats_.size() + 1))) + cellStyles +
               xlsbRecord(kEndCellXfs, {}) + xlsbRecord(kEndStyleSheet, {});
    }

private:
    std::map<std::string, std::uint32_t> styles_;
    std::vector<NumberFormat> formats_;
};

// The formula kept beside a cached value: "=1" (PtgInt 1), no extra data. The reader
// never turns formulas into text, so one placeholder serves every cell.
std::string placeholderFormula() {
    const std::string rgce = std::string{'\x1E'} + u16(1);
    return u16(0) /* grbitFlags */ + xlsbU32(static_cast<std::uint32_t>(rgce.size())) + rgce + xlsbU32(0);
}

std::string rowHeader(std::uint32_t row) {
    // rw, ixfe, miyRw (15 pt), three flag bytes, no column spans.
    return xlsbRecord(kRowHdr, xlsbU32(row) + xlsbU32(0) + u16(300) + std::string(3, '\0') + xlsbU32(0));
}

class SharedTable {
public:
    std::uint32_t add(const XlsbCell& cell) {
        const std::string key = cell.text + '\x01' + cell.phonetic + '\x01' + std::to_string(cell.runs.size());
        const auto [it, added] = index_.emplace(key, static_cast<std::uint32_t>(items_.size()));
        if (added) items_.push_back(item(cell));
        ++total_;
        return it->second;
    }
    std::string part() const {
        std::string out = xlsbRecord(kBeginSst, xlsbU32(total_) + xlsbU32(static_cast<std::uint32_t>(items_.size())));
        for (const auto& item : items_) out += xlsbRecord(kSstItem, item);
        return out + xlsbRecord(kEndSst, {});
    }
    bool empty() const { return items_.empty(); }

private:
    static std::string item(const XlsbCell& cell) {
        std::vector<std::uint16_t> starts;
        std::size_t at = 0;
        if (cell.runs.size() > 1)
            for (const auto& run : cell.runs) {
                starts.push_back(static_cast<std::uint16_t>(at));
                at += toUtf16(run).size();
            }
        return xlsbRichString(cell.text, starts, cell.phonetic);
    }

    std::map<std::string, std::uint32_t> index_;
    std::vector<std::string> items_;
    std::uint32_t total_ = 0;
};

class PackageWriter {
public:
    explicit PackageWriter(const XlsbBook& book) : book_(book) {}

    bool write(std::vector<ZipEntry>& out, std::string& why) {
        std::vector<ZipEntry> parts;
        std::string workbookRels, bundles, overrides;
        int counts[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < book_.sheets.size(); ++i) {
            const XlsbSheet& sheet = book_.sheets[i];
            const int kind = static_cast<int>(sheet.kind);
            const std::string number = std::to_string(++counts[kind]);
            const std::string part = std::string(folder(sheet.kind)) + "/sheet" + number + ".bin";
            const std::string rid = "rId" + std::to_string(i + 1);
            workbookRels += relationship(rid, relType(sheet.kind), part);
            overrides += override("xl/" + part, contentType(sheet.kind));
            bundles += xlsbRecord(kBundleSh, xlsbU32(static_cast<std::uint32_t>(sheet.state)) +
                                                 xlsbU32(static_cast<std::uint32_t>(i + 1)) + xlsbWideString(rid) +
                                                 xlsbWideString(sheet.name));
            if (!writeSheet(sheet, "xl/" + part, parts, overrides, why)) return false;
        }
        if (!shared_.empty()) {
            workbookRels += relationship("rIdStrings", std::string(kRelNs) + "sharedStrings", "sharedStrings.bin");
            overrides += override("xl/sharedStrings.bin", "application/vnd.ms-excel.sharedStrings");
            parts.push_back({"xl/sharedStrings.bin", shared_.part()});
        }
        if (!styles_.empty()) {
            workbookRels += relationship("rIdStyles", std::string(kRelNs) + "styles", "styles.bin");
            overrides += override("xl/styles.bin", "application/vnd.ms-excel.styles");
            parts.push_back({"xl/styles.bin", styles_.part()});
        }
        // Flags (bit 0: the 1904 date system), theme version, code name.
        const std::string properties =
            book_.date1904 ? xlsbRecord(kWbProp, xlsbU32(1) + xlsbU32(0) + xlsbWideString("")) : std::string();
        const std::string workbook = xlsbRecord(kBeginBook, {}) + properties + xlsbRecord(kBeginBundleShs, {}) + bundles +
                                     xlsbRecord(kEndBundleShs, {}) + xlsbRecord(kEndBook, {});
        out = {{"[Content_Types].xml", contentTypes(overrides)},
               {"_rels/.rels", rels(relationship("rId1", std::string(kRelNs) + "officeDocument", "xl/workbook.bin"))},
               {"xl/workbook.bin", workbook},
               {"xl/_rels/workbook.bin.rels", rels(workbookRels)}};
        out.insert(out.end(), parts.begin(), parts.end());
        return true;
    }

private:
    static std::string_view folder(automation::SheetKind kind) {
        switch (kind) {
            case automation::SheetKind::Chartsheet: return "chartsheets";
            case automation::SheetKind::Dialogsheet: return "dialogsheets";
            case automation::SheetKind::Macrosheet: return "macrosheets";
            default: return "worksheets";
        }
    }
    static std::string relType(automation::SheetKind kind) {
        switch (kind) {
            case automation::SheetKind::Chartsheet: return std::string(kRelNs) + "chartsheet";
            case automation::SheetKind::Dialogsheet: return std::string(kRelNs) + "dialogsheet";
            case automation::SheetKind::Macrosheet: return std::string(kMsRelNs) + "xlMacrosheet";
            default: return std::string(kRelNs) + "worksheet";
        }
    }
    static std::string contentType(automation::SheetKind kind) {
        switch (kind) {
            case automation::SheetKind::Chartsheet: return "application/vnd.ms-excel.chartsheet";
            case automation::SheetKind::Dialogsheet: return "application/vnd.ms-excel.dialogsheet";
            case automation::SheetKind::Macrosheet: return "application/vnd.ms-excel.macrosheet";
            default: return "application/vnd.ms-excel.worksheet";
        }
    }
    static std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
        return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\" Target=\"" +
               xmlEscape(target) + "\"/>";
    }
    static std::string rels(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
               body + "</Relationships>";
    }
    static std::string override(std::string_view part, std::string_view type) {
        return "<Override PartName=\"/" + std::string(part) + "\" ContentType=\"" + std::string(type) + "\"/>";
    }
    static std::string contentTypes(const std::string& overrides) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
               "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/>"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
               overrides + "</Types>";
    }

    bool writeSheet(const XlsbSheet& sheet, const std::string& part, std::vector<ZipEntry>& parts,
                    std::string& overrides, std::string& why) {
        std::string body = xlsbRecord(kBeginSheet, {});
        std::string sheetRels;
        if (sheet.kind != automation::SheetKind::Chartsheet) {
            auto cells = cellRecords(sheet.cells, why);
            if (!cells) return false;
            body += xlsbRecord(kWsDim, std::string(16, '\0')) + xlsbRecord(kBeginSheetData, {}) + *cells +
                    xlsbRecord(kEndSheetData, {});
        }
        if (!sheet.textBoxes.empty()) {
            const std::string name = "xl/drawings/drawing" + std::to_string(++drawings_) + ".xml";
            parts.push_back({name, textBoxDrawingXml(sheet.textBoxes)});
            overrides += override(name, "application/vnd.openxmlformats-officedocument.drawing+xml");
            sheetRels += relationship("rIdDrawing", std::string(kRelNs) + "drawing", "../drawings/" + name.substr(12));
            body += xlsbRecord(kDrawing, xlsbWideString("rIdDrawing"));
        }
        if (!sheet.notes.empty()) {
            const std::string name = "xl/comments" + std::to_string(++comments_) + ".bin";
            parts.push_back({name, commentsPart(sheet.notes)});
            overrides += override(name, "application/vnd.ms-excel.comments");
            sheetRels += relationship("rIdComments", std::string(kRelNs) + "comments", "../" + name.substr(3));
        }
        parts.push_back({part, body + xlsbRecord(kEndSheet, {})});
        if (!sheetRels.empty()) {
            const auto slash = part.rfind('/');
            parts.push_back({part.substr(0, slash) + "/_rels" + part.substr(slash) + ".rels", rels(sheetRels)});
        }
        return true;
    }

    std::optional<std::string> cellRecords(std::vector<XlsbCell> cells, std::string& why) {
        std::stable_sort(cells.begin(), cells.end(), [](const XlsbCell& a, const XlsbCell& b) {
            return a.at.row != b.at.row ? a.at.row < b.at.row : a.at.col < b.at.col;
        });
        std::string out;
        std::optional<std::uint32_t> row;
        for (const auto& cell : cells) {
            if (row != cell.at.row) out += rowHeader(*(row = cell.at.row));
            auto record = cellRecord(cell, why);
            if (!record) return std::nullopt;
            out += *record;
        }
        return out;
    }

    std::optional<std::string> cellRecord(const XlsbCell& cell, std::string& why) {
        const std::string head = cellHead(cell.at, styles_.styleOf(cell.format));
        std::optional<std::uint8_t> code;
        if (cell.kind == XlsbCellKind::Error || cell.kind == XlsbCellKind::FormulaError) {
            code = errorCode(cell.text);
            if (!code) {
                why = "no error code for \"" + cell.text + "\"";
                return std::nullopt;
            }
        }
        switch (cell.kind) {
            case XlsbCellKind::Blank: return xlsbRecord(kCellBlank, head);
            case XlsbCellKind::SharedString: return xlsbRecord(kCellIsst, head + xlsbU32(shared_.add(cell)));
            case XlsbCellKind::InlineString: return xlsbRecord(kCellSt, head + xlsbWideString(cell.text));
            case XlsbCellKind::Number: return xlsbRecord(kCellReal, head + f64(cell.value));
            case XlsbCellKind::Rk: {
                const auto rk = rkEncode(cell.value);
                if (!rk) {
                    why = "no RK form for " + std::to_string(cell.value);
                    return std::nullopt;
                }
                return xlsbRecord(kCellRk, head + xlsbU32(*rk));
            }
            case XlsbCellKind::Boolean: return xlsbRecord(kCellBool, head + std::string(1, cell.truth ? 1 : 0));
            case XlsbCellKind::Error: return xlsbRecord(kCellError, head + std::string(1, static_cast<char>(*code)));
            case XlsbCellKind::FormulaString:
                return xlsbRecord(kFmlaString, head + xlsbWideString(cell.text) + placeholderFormula());
            case XlsbCellKind::FormulaNumber: return xlsbRecord(kFmlaNum, head + f64(cell.value) + placeholderFormula());
            case XlsbCellKind::FormulaBoolean:
                return xlsbRecord(kFmlaBool, head + std::string(1, cell.truth ? 1 : 0) + placeholderFormula());
            case XlsbCellKind::FormulaError:
                return xlsbRecord(kFmlaError, head + std::string(1, static_cast<char>(*code)) + placeholderFormula());
        }
        return std::nullopt;
    }

    static std::string commentsPart(const std::vector<XlsbNote>& notes) {
        std::vector<std::string> authors;
        std::string list;
        for (const auto& note : notes) {
            auto it = std::find(authors.begin(), authors.end(), note.author);
            if (it == authors.end()) it = authors.insert(authors.end(), note.author);
            const auto author = static_cast<std::uint32_t>(it - authors.begin());
            const std::string cell = xlsbU32(note.at.row) + xlsbU32(note.at.row) + xlsbU32(note.at.col) + xlsbU32(note.at.col);
            list += xlsbRecord(kBeginComment, xlsbU32(author) + cell + std::string(16, '\0')) +
                    xlsbRecord(kCommentText, xlsbRichString(note.text)) + xlsbRecord(kEndComment, {});
        }
        std::string out = xlsbRecord(kBeginComments, {}) + xlsbRecord(kBeginCommentAuthors, {});
        for (const auto& author : authors) out += xlsbRecord(kCommentAuthor, xlsbWideString(author));
        return out + xlsbRecord(kEndCommentAuthors, {}) + xlsbRecord(kBeginCommentList, {}) + list +
               xlsbRecord(kEndCommentList, {}) + xlsbRecord(kEndComments, {});
    }

    const XlsbBook& book_;
    SharedTable shared_;
    StyleTable styles_;
    int drawings_ = 0, comments_ = 0;
};

}  // namespace

namespace {

XlsbCell cellOf(CellRef at, XlsbCellKind kind, std::string text = {}, double value = 0, bool truth = false,
               std::string formula = {}) {
    XlsbCell cell(at, kind);
    cell.text = std::move(text);
    cell.value = value;
    cell.truth = truth;
    cell.formulaText = std::move(formula);
    return cell;
}

}  // namespace

XlsbCell XlsbCell::blank(CellRef at) { return XlsbCell(at); }
XlsbCell XlsbCell::shared(CellRef at, std::string text) { return cellOf(at, XlsbCellKind::SharedString, std::move(text)); }
XlsbCell XlsbCell::richShared(CellRef at, std::vector<std::string> runs, std::string phonetic) {
    XlsbCell cell(at, XlsbCellKind::SharedString);
    for (const auto& run : runs) cell.text += run;
    cell.runs = std::move(runs);
    cell.phonetic = std::move(phonetic);
    return cell;
}
XlsbCell XlsbCell::inlineText(CellRef at, std::string text) {
    return cellOf(at, XlsbCellKind::InlineString, std::move(text));
}
XlsbCell XlsbCell::number(CellRef at, double value) { return cellOf(at, XlsbCellKind::Number, {}, value); }
XlsbCell XlsbCell::rk(CellRef at, double value) { return cellOf(at, XlsbCellKind::Rk, {}, value); }
XlsbCell XlsbCell::boolean(CellRef at, bool value) { return cellOf(at, XlsbCellKind::Boolean, {}, 0, value); }
XlsbCell XlsbCell::error(CellRef at, std::string errorText) {
    return cellOf(at, XlsbCellKind::Error, std::move(errorText));
}
XlsbCell XlsbCell::formula(CellRef at, std::string formula, std::string cached) {
    return cellOf(at, XlsbCellKind::FormulaString, std::move(cached), 0, false, std::move(formula));
}
XlsbCell XlsbCell::formula(CellRef at, std::string formula, double cached) {
    return cellOf(at, XlsbCellKind::FormulaNumber, {}, cached, false, std::move(formula));
}
XlsbCell XlsbCell::formulaBoolean(CellRef at, std::string formula, bool cached) {
    return cellOf(at, XlsbCellKind::FormulaBoolean, {}, 0, cached, std::move(formula));
}
XlsbCell XlsbCell::formulaError(CellRef at, std::string formula, std::string cachedError) {
    return cellOf(at, XlsbCellKind::FormulaError, std::move(cachedError), 0, false, std::move(formula));
}

XlsbSheet& XlsbBook::addSheet(std::string name, SheetState state, automation::SheetKind kind) {
    XlsbSheet sheet;
    sheet.name = std::move(name);
    sheet.state = state;
    sheet.kind = kind;
    return sheets.emplace_back(std::move(sheet));
}

std::vector<ZipEntry> xlsbEntries(const XlsbBook& book, std::string* why) {
    std::vector<ZipEntry> out;
    std::string reason;
    if (PackageWriter(book).write(out, reason)) return out;
    if (why) *why = reason;
    return {};
}

bool writeXlsb(const std::filesystem::path& path, const XlsbBook& book, std::string* why) {
    const auto entries = xlsbEntries(book, why);
    return !entries.empty() && writeZip(path, entries, ZipMethod::Deflated, why);
}

std::string xlsbRecord(std::uint32_t type, std::string_view payload) {
    std::string out;
    // Type: 7 bits a byte, low bits first, at most two bytes.
    out.push_back(static_cast<char>((type & 0x7F) | (type > 0x7F ? 0x80 : 0)));
    if (type > 0x7F) out.push_back(static_cast<char>((type >> 7) & 0x7F));
    // Size: the same, at most four bytes.
    std::uint32_t size = static_cast<std::uint32_t>(payload.size());
    do {
        const auto low = static_cast<char>(size & 0x7F);
        size >>= 7;
        out.push_back(static_cast<char>(low | (size ? 0x80 : 0)));
    } while (size);
    return out + std::string(payload);
}

std::string xlsbU32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

std::string xlsbWideString(std::string_view utf8) {
    const std::u16string units = toUtf16(utf8);
    std::string out = xlsbU32(static_cast<std::uint32_t>(units.size()));
    for (const char16_t u : units) out += u16(u);
    return out;
}

std::string xlsbRichString(std::string_view utf8, const std::vector<std::uint16_t>& runStarts,
                           std::string_view phonetic) {
    const bool rich = !runStarts.empty(), withPhonetic = !phonetic.empty();
    std::string out(1, static_cast<char>((rich ? 1 : 0) | (withPhonetic ? 2 : 0)));
    out += xlsbWideString(utf8);
    if (rich) {
        out += xlsbU32(static_cast<std::uint32_t>(runStarts.size()));
        for (std::size_t i = 0; i < runStarts.size(); ++i) out += u16(runStarts[i]) + u16(static_cast<std::uint16_t>(i));
    }
    if (withPhonetic) {
        // One phonetic run over the whole base text: ichFirst, ichMom, cchMom, ifnt,
        // then alignment and type flags.
        const auto base = static_cast<std::uint16_t>(toUtf16(utf8).size());
        out += xlsbWideString(phonetic) + xlsbU32(1) + u16(0) + u16(0) + u16(base) + u16(0) + xlsbU32(0);
    }
    return out;
}

}  // namespace veskaro::fixtures
