#pragma once
// What the binary package reader sees in a package or part a test has just built,
// as whole lists a test compares at once.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "automation/open/open_book.h"
#include "automation/package/part_source.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xlsb_fixture.h"

namespace veskaro::automation::xlsb::probe {

struct CellText {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::string text;  // shared strings resolved, or "#s<index>" where no table was given
    bool operator==(const CellText&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CellText& cell);

struct Scan {
    std::vector<CellText> cells;
    bool ok = true;
    std::string error;  // described, when not ok
    std::string damage;  // the damage read past, described (a part's scan only)
};

// A sheet part's records, handed over in pieces of `piece` bytes (0: at once).
Scan scanSheetPart(std::string_view bytes, std::size_t piece = 0);
Scan scanBookSheet(BookReader& book, std::size_t sheet);

struct ShapeList {
    std::vector<ShapeEntry> shapes;
    std::vector<std::string> unreadable;
};
ShapeList sheetShapes(BookReader& book, std::size_t sheet);

OpenedBook openEntries(const fixtures::TempDir& dir, const std::vector<fixtures::ZipEntry>& entries,
                       std::string_view fileName = "book.xlsb");
// The fixture's package for `book`, opened; the test fails when it cannot be written.
OpenedBook openBook(const fixtures::TempDir& dir, const fixtures::XlsbBook& book);

// Replaces the bytes of the named part; the test fails when there is no such part.
void replacePart(std::vector<fixtures::ZipEntry>& entries, std::string_view name, std::string bytes);

// A worksheet part holding `records` between the sheet-data records.
std::string sheetPart(std::string_view records);

}  // namespace veskaro::automation::xlsb::probe
