#pragma once
// Opens packages a test has just written and lists what a reader sees in them, so a
// test compares whole results (every cell text with its position) instead of
// poking at one value.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "automation/open/open_book.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace veskaro::automation::ooxml::probe {

struct CellText {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::string text;
    bool operator==(const CellText&) const = default;
};
std::ostream& operator<<(std::ostream& out, const CellText& cell);

// What a sheet scan reported: texts as given, shared strings as "#s<index>".
struct Scan {
    std::vector<CellText> cells;
    bool ok = true;
    std::string error;
};

Scan scanSheetXml(std::string_view sheetXml);
// Shared strings resolved through the reader, as a search sees them.
Scan scanBookSheet(BookReader& book, std::size_t sheet);

// A sheet's shapes as one list, with what could not be read described.
struct ShapeList {
    std::vector<ShapeEntry> shapes;
    std::vector<std::string> unreadable;
};
ShapeList sheetShapes(BookReader& book, std::size_t sheet);

OpenedBook openEntries(const fixtures::TempDir& dir, const std::vector<fixtures::ZipEntry>& entries,
                       std::string_view fileName = "book.xlsx");

// `<Relationships>` holding the given `<Relationship .../>` elements.
std::string relsXml(std::string_view relationships);
std::string relationship(std::string_view id, std::string_view type, std::string_view target);

inline constexpr std::string_view kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

}  // namespace veskaro::automation::ooxml::probe
