/*
 * Writes a list of zip members to a package file, opens it and flattens what the reader reports
 * into plain lists a test can compare whole. The reader that openEntries returns is handed on to
 * scanBookSheet and sheetShapes, while scanSheetXml needs no package and reads a sheet from
 * memory. Both scans collect their cells through a Recorder. Failures come back as flags and
 * descriptions, which leaves it to the test to assert on them.
 */
#include "tests/automation/ooxml/package_probe.h"

#include "automation/ooxml/parts.h"

namespace veskaro::automation::ooxml::probe {

using package::PartSource;

namespace {

// Keeps only a pointer to the shared strings, so the table must outlive the scan.
class Recorder : public CellVisitor {
public:
    explicit Recorder(const SharedStrings* shared) : shared_(shared) {}
    std::vector<CellText> cells;

    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
        // Without a table, or with an index beyond its end, the cell is recorded as a marker such
        // as "#s7". A bad index thus shows up in the comparison and is never used to read the
        // table.
        if (shared_ && index < shared_->size()) cells.push_back({row, column, std::string((*shared_)[index])});
        else cells.push_back({row, column, "#s" + std::to_string(index)});
        return true;
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        cells.push_back({row, column, std::string(text)});
        return true;
    }

private:
    const SharedStrings* shared_;
};

}  // namespace

std::ostream& operator<<(std::ostream& out, const CellText& cell) {
    return out << "(" << cell.row << "," << cell.column << ") \"" << cell.text << "\"";
}

Scan scanSheetXml(std::string_view sheetXml) {
    xml::SaxParser parser;
    Recorder recorder(nullptr);
    auto status = scanSheetCells(parser, PartSource::inMemory("xl/worksheets/sheet1.xml", sheetXml), recorder);
    // Cells seen before a failure are kept, and the error is asked for only when there is one.
    return {std::move(recorder.cells), status.ok(), status.ok() ? "" : status.error().describe()};
}

Scan scanBookSheet(BookReader& book, std::size_t sheet) {
    auto shared = book.sharedStrings();
    // If the shared strings cannot be read, the sheet is not scanned and the result is a failed
    // scan without cells.
    if (!shared.ok()) return {{}, false, shared.error().describe()};
    Recorder recorder(shared.value());
    auto status = book.scanCells(sheet, recorder);
    return {std::move(recorder.cells), status.ok(), status.ok() ? "" : status.error().describe()};
}

ShapeList sheetShapes(BookReader& book, std::size_t sheet) {
    ShapeList list;
    SheetShapes read = book.shapes(sheet);
    // The shapes are copied group by group in the reader's order, so the list does not depend on
    // the groups once they are gone.
    for (const auto& group : read.groups) list.shapes.insert(list.shapes.end(), group->shapes.begin(), group->shapes.end());
    for (const auto& error : read.unreadable) list.unreadable.push_back(error.describe());
    return list;
}

OpenedBook openEntries(const fixtures::TempDir& dir, const std::vector<fixtures::ZipEntry>& entries,
                       std::string_view fileName) {
    const auto path = dir.file(fileName);
    std::string why;
    // A package that could not be written is returned as a book without a reader, so a test's
    // check on the reader catches this too and can print the reason.
    if (!fixtures::writeZip(path, entries, fixtures::ZipMethod::Deflated, &why)) {
        OpenedBook failed;
        failed.problem = OpenProblem::Unreadable;
        failed.error = readError("fixture", 0, "a written package (" + why + ")");
        return failed;
    }
    return openBook(path.string());
}

std::string relsXml(std::string_view relationships) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           std::string(relationships) + "</Relationships>";
}

std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
    // A type containing ':' is taken as a full one and kept; a short one such as "comments" gets
    // kRelTypes in front. Id, type and target go in unescaped, so they must already be fit for an
    // attribute value.
    const std::string fullType = type.find(':') == std::string_view::npos ? std::string(kRelTypes) + std::string(type)
                                                                          : std::string(type);
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + fullType + "\" Target=\"" + std::string(target) +
           "\"/>";
}

}  // namespace veskaro::automation::ooxml::probe
