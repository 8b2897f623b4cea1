/*
 * Patches a saved workbook package by searching and changing the XML of its parts as text. The
 * edits share one PackageEditor, so a later step sees what an earlier one wrote, as when hidden
 * sheets and the date system both change the workbook part. Text boxes are grouped by worksheet,
 * and each group becomes a new drawing part that is linked from its sheet and declared in the
 * content types. Nothing reaches the disk unless every step succeeds and the final commit runs.
 */
#include "tools/package_extras.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "tools/package_editor.h"

namespace veskaro::fixtures {

namespace {

constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kContentTypesPart = "[Content_Types].xml";
constexpr std::string_view kDrawingType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
constexpr std::string_view kDrawingContentType = "application/vnd.openxmlformats-officedocument.drawing+xml";
constexpr std::string_view kPlainMainType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::string_view kMacroMainType = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";

// Returns false so that a caller can set the error and leave in one statement.
bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// Inserts before the first `closing` tag; the generated parts have exactly one.
bool insertBefore(std::string& xml, std::string_view closing, std::string_view text) {
    const auto at = xml.find(closing);
    if (at == std::string::npos) return false;
    xml.insert(at, text);
    return true;
}

bool markVeryHidden(PackageEditor& package, int position, std::string& error) {
    auto workbook = package.read(kWorkbookPart);
    if (!workbook) return fail(error, "no readable xl/workbook.xml");
    std::size_t at = workbook->find("<sheets>");
    // Finds one tag per turn, position + 1 in all: for position 1 the first turn stops at the
    // first sheet and the second at the next. The space in the tag keeps it from matching
    // <sheets>.
    for (int i = 0; at != std::string::npos && i <= position; ++i) at = workbook->find("<sheet ", at + 1);
    if (at == std::string::npos) return fail(error, "no sheet at position " + std::to_string(position));
    const auto end = workbook->find('>', at);
    const auto state = workbook->find("state=\"hidden\"", at);
    // A match beyond the end of this tag belongs to a later sheet, so it counts as not found.
    if (state == std::string::npos || state > end)
        return fail(error, "sheet at position " + std::to_string(position) + " was not saved hidden");
    // 14 is the length of state="hidden" with its quotes.
    workbook->replace(state, 14, "state=\"veryHidden\"");
    package.write(std::string(kWorkbookPart), std::move(*workbook));
    return true;
}

bool setMacroEnabled(PackageEditor& package, std::string& error) {
    auto types = package.read(kContentTypesPart);
    // An unreadable part and a missing type both end as npos, so one check covers the two.
    const auto at = types ? types->find(kPlainMainType) : std::string::npos;
    if (at == std::string::npos) return fail(error, "no workbook content type to make macro-enabled");
    types->replace(at, kPlainMainType.size(), kMacroMainType);
    package.write(std::string(kContentTypesPart), std::move(*types));
    return true;
}

bool setDate1904(PackageEditor& package, std::string& error) {
    auto workbook = package.read(kWorkbookPart);
    const auto at = workbook ? workbook->find("<workbookPr") : std::string::npos;
    if (at == std::string::npos) return fail(error, "no workbookPr in xl/workbook.xml");
    // 11 is the length of <workbookPr, so the attribute lands right after the element name and
    // before any others; its leading space separates it.
    workbook->insert(at + 11, " date1904=\"1\"");
    package.write(std::string(kWorkbookPart), std::move(*workbook));
    return true;
}

// has() also sees pending parts, so the drawing just written for one sheet is not handed out again
// for the next. A package that already holds drawing1.xml gets drawing2.xml.
std::string freeDrawingPart(const PackageEditor& package) {
    for (int n = 1;; ++n) {
        auto name = "xl/drawings/drawing" + std::to_string(n) + ".xml";
        if (!package.has(name)) return name;
    }
}

std::string freeRelationshipId(const std::string& rels) {
    for (int n = 1;; ++n) {
        auto id = "rId" + std::to_string(n);
        // The closing quote is part of the search, so rId1 is not mistaken for rId10. With rId1
        // and rId3 in use the result is rId2.
        if (rels.find("Id=\"" + id + "\"") == std::string::npos) return id;
    }
}

// Child elements of a worksheet that must follow <drawing>, in schema order.
std::size_t drawingPosition(const std::string& sheet) {
    static constexpr std::string_view kLater[] = {"<legacyDrawing ",  "<legacyDrawingHF ", "<picture ",
                                                  "<oleObjects",      "<controls",         "<webPublishItems",
                                                  "<tableParts",      "<extLst",           "</worksheet>"};
    std::size_t best = std::string::npos;
    // npos is the largest size_t, so an absent tag never wins the minimum. The result is the
    // earliest tag present, or npos if there is none.
    for (auto tag : kLater) best = std::min(best, sheet.find(tag));
    return best;
}

// Links both ways round: the relationship gives the drawing an id, and the sheet's <drawing>
// element names that id. Both parts must carry the same one.
bool linkDrawing(PackageEditor& package, int worksheet, const std::string& drawingPart, std::string& error) {
    const auto sheetPart = "xl/worksheets/sheet" + std::to_string(worksheet) + ".xml";
    const auto relsPart = "xl/worksheets/_rels/sheet" + std::to_string(worksheet) + ".xml.rels";
    auto sheet = package.read(sheetPart);
    if (!sheet) return fail(error, "no readable " + sheetPart);
    // A worksheet may hold only one <drawing>, so a sheet that already has one, for a chart or an
    // image, is refused.
    if (sheet->find("<drawing ") != std::string::npos) return fail(error, sheetPart + " already has a drawing");
    const auto at = drawingPosition(*sheet);
    // The inserted element uses the r: prefix, which the sheet must already declare or its XML
    // would be invalid.
    if (at == std::string::npos || sheet->find("xmlns:r=") == std::string::npos)
        return fail(error, sheetPart + " is not shaped as libxlsxwriter writes it");
    // A sheet without relationships starts from an empty list, written with a separate end tag
    // because insertBefore() needs one to find.
    auto rels = package.read(relsPart).value_or(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>");
    const auto id = freeRelationshipId(rels);
    // Targets are relative to the sheet's own folder, so xl/drawings/drawing2.xml becomes
    // ../drawings/drawing2.xml.
    const auto target = "../drawings/" + drawingPart.substr(drawingPart.rfind('/') + 1);
    const auto relationship = "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kDrawingType) +
                              "\" Target=\"" + target + "\"/>";
    if (!insertBefore(rels, "</Relationships>", relationship)) return fail(error, relsPart + " has no end tag");
    // The position found earlier still holds, since only the relationships have changed in
    // between.
    sheet->insert(at, "<drawing r:id=\"" + id + "\"/>");
    package.write(sheetPart, std::move(*sheet));
    package.write(relsPart, std::move(rels));
    return true;
}

bool declareDrawing(PackageEditor& package, const std::string& drawingPart, std::string& error) {
    auto types = package.read(kContentTypesPart);
    // Part names in the content types start with a slash, unlike the zip entry names used
    // elsewhere here.
    const auto override = "<Override PartName=\"/" + drawingPart + "\" ContentType=\"" +
                          std::string(kDrawingContentType) + "\"/>";
    if (!types || !insertBefore(*types, "</Types>", override))
        return fail(error, "no content types to declare " + drawingPart);
    package.write(std::string(kContentTypesPart), std::move(*types));
    return true;
}

bool addTextBoxes(PackageEditor& package, const std::vector<TextBox>& boxes, std::string& error) {
    // The map visits worksheets in ascending number, so drawings are numbered the same way
    // whatever the order of the boxes. Boxes on one sheet keep their given order.
    std::map<int, std::vector<TextBox>> bySheet;
    for (const auto& box : boxes) bySheet[box.worksheet].push_back(box);
    for (const auto& [worksheet, sheetBoxes] : bySheet) {
        const auto drawingPart = freeDrawingPart(package);
        package.write(drawingPart, textBoxDrawingXml(sheetBoxes));
        if (!linkDrawing(package, worksheet, drawingPart, error)) return false;
        if (!declareDrawing(package, drawingPart, error)) return false;
    }
    return true;
}

}  // namespace

bool isXlsmName(const std::filesystem::path& file) {
    auto extension = file.extension().string();
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".xlsm";
}

bool addPackageExtras(const std::filesystem::path& package, const PackageExtras& extras, std::string& error) {
    // With nothing to add, the package is not even opened, so its bytes stay as saved.
    if (extras.empty()) return true;
    auto editor = PackageEditor::open(package, error);
    if (!editor) return false;
    for (int position : extras.veryHiddenSheets)
        if (!markVeryHidden(*editor, position, error)) return false;
    if (!addTextBoxes(*editor, extras.textBoxes, error)) return false;
    if (extras.macroEnabled && !setMacroEnabled(*editor, error)) return false;
    if (extras.date1904 && !setDate1904(*editor, error)) return false;
    // Each failure above returns before this line, and the editor's destructor then discards the
    // pending changes.
    return editor->commit(error);
}

}  // namespace veskaro::fixtures
