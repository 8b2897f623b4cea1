#include "tests/automation/xlsb/xlsb_probe.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "automation/xlsb/binary_parts.h"

namespace veskaro::automation::xlsb::probe {

namespace {

class Recorder : public CellVisitor {
public:
    explicit Recorder(const SharedStrings* shared) : shared_(shared) {}
    std::vector<CellText> cells;

    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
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

Scan finished(Recorder& recorder, const Result<void>& status) {
    return {std::move(recorder.cells), status.ok(), status.ok() ? "" : status.error().describe(), {}};
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const CellText& cell) {
    return out << "(" << cell.row << "," << cell.column << ") \"" << cell.text << "\"";
}

Scan scanSheetPart(std::string_view bytes, std::size_t piece) {
    Recorder recorder(nullptr);
    const auto source = piece == 0 ? package::PartSource::inMemory("xl/worksheets/sheet1.bin", bytes)
                                   : package::PartSource::inPieces("xl/worksheets/sheet1.bin", bytes, piece);
    SheetDamage damage;
    Scan scan = finished(recorder, scanSheetBin(source, recorder, damage));
    if (damage.first) scan.damage = damage.first->describe();
    return scan;
}

Scan scanBookSheet(BookReader& book, std::size_t sheet) {
    auto shared = book.sharedStrings();
    Recorder recorder(shared.ok() ? shared.value() : nullptr);
    return finished(recorder, book.scanCells(sheet, recorder));
}

ShapeList sheetShapes(BookReader& book, std::size_t sheet) {
    ShapeList out;
    const SheetShapes shapes = book.shapes(sheet);
    for (const auto& group : shapes.groups) out.shapes.insert(out.shapes.end(), group->shapes.begin(), group->shapes.end());
    for (const auto& error : shapes.unreadable) out.unreadable.push_back(error.describe());
    return out;
}

OpenedBook openEntries(const fixtures::TempDir& dir, const std::vector<fixtures::ZipEntry>& entries,
                       std::string_view fileName) {
    const auto path = dir.file(fileName);
    std::string why;
    EXPECT_TRUE(fixtures::writeZip(path, entries, fixtures::ZipMethod::Deflated, &why)) << why;
    return automation::openBook(path.string());
}

OpenedBook openBook(const fixtures::TempDir& dir, const fixtures::XlsbBook& book) {
    std::string why;
    const auto entries = fixtures::xlsbEntries(book, &why);
    EXPECT_FALSE(entries.empty()) << why;
    return openEntries(dir, entries);
}

void replacePart(std::vector<fixtures::ZipEntry>& entries, std::string_view name, std::string bytes) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
    ASSERT_NE(it, entries.end()) << "no part " << name;
    it->bytes = std::move(bytes);
}

std::string sheetPart(std::string_view records) {
    using fixtures::xlsbRecord;
    return xlsbRecord(0x81, {}) + xlsbRecord(0x91, {}) + std::string(records) + xlsbRecord(0x92, {}) +
           xlsbRecord(0x82, {});
}

}  // namespace veskaro::automation::xlsb::probe
