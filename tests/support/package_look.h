#pragma once
// How a written .xlsx package presents its first worksheet, read straight from its
// XML parts (styles resolved by hand), so a test sees what any consumer of the
// file sees and not what the code that wrote it meant.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace veskaro::fixtures {

struct CellLook {
    std::string numberFormat;  // "General", "@", or the format code
    double fontSize = 0;
    bool hasValue = false;
};

struct ColumnLook {
    std::uint32_t first = 0;  // 1-based, inclusive
    std::uint32_t last = 0;
    double width = 0;
    double fontSize = 0;  // of the column's style; 0 for none
};

struct SheetLook {
    std::map<std::string, CellLook> cells;  // by reference, "A1"
    std::vector<ColumnLook> columns;        // as the sheet lists them
    double defaultFontSize = 0;             // of the workbook's first font
    bool tabSelected = false;
    std::string activeCell = "A1";  // a sheet without a selection element has A1 selected
    std::string selection = "A1";
    bool activeTabIsFirst = false;
    std::string error;  // set when the package cannot be read
};

SheetLook lookAtFirstSheet(const std::filesystem::path& xlsx);

}  // namespace veskaro::fixtures
