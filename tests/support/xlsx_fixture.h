#pragma once
// Real .xlsx/.xlsm workbooks built in a test, so each test shows the content it
// searches. Calls are recorded and replayed by save(), which can run more than once.
// All text is UTF-8.
//
//     XlsxFixture book;
//     book.sheet("Invoice").text("A1", "合計").number("B1", 42)
//         .sheet("Old", SheetState::Hidden).comment("C3", "check this");
//     ASSERT_TRUE(book.save(dir.file("book.xlsx"))) << book.error();
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/package_extras.h"

struct lxw_workbook;
struct lxw_worksheet;

namespace veskaro::fixtures {

enum class SheetState { Visible, Hidden, VeryHidden };

// A cell as zero-based row and column, or as "B3". A malformed name throws
// std::invalid_argument, which fails the test at the line that wrote it.
struct CellRef {
    CellRef(std::uint32_t row, std::uint16_t col) : row(row), col(col) {}
    CellRef(const char* a1);
    CellRef(const std::string& a1) : CellRef(a1.c_str()) {}

    std::uint32_t row;
    std::uint16_t col;
};

// A cell's number format: a built-in id, or a format code of its own (the writer
// gives a code it knows its built-in id).
struct NumberFormat {
    std::uint16_t id = 0;  // used when there is no code; 0 is General
    std::string code;

    static NumberFormat builtIn(std::uint16_t id) { return {id, {}}; }
    static NumberFormat custom(std::string code) { return {0, std::move(code)}; }
};

struct RichRun {
    std::string text;
    bool bold = false;
    bool italic = false;
};

class XlsxFixture {
public:
    // Adds a worksheet; the cell calls after it write there. Cell calls before any
    // sheet() go to a sheet named "Sheet1".
    XlsxFixture& sheet(std::string name, SheetState state = SheetState::Visible);
    XlsxFixture& text(CellRef at, std::string value);
    XlsxFixture& number(CellRef at, double value);
    XlsxFixture& number(CellRef at, double value, NumberFormat format);
    XlsxFixture& boolean(CellRef at, bool value);
    // A formula with the result a reader sees without recalculating.
    XlsxFixture& formula(CellRef at, std::string formula, double cached);
    XlsxFixture& formula(CellRef at, std::string formula, double cached, NumberFormat format);
    XlsxFixture& formula(CellRef at, std::string formula, std::string cached);
    // Two runs or more; libxlsxwriter refuses a single run and save() then fails.
    XlsxFixture& richText(CellRef at, std::vector<RichRun> runs);
    XlsxFixture& comment(CellRef at, std::string text, std::string author = {});
    // '\n' in `text` starts a new paragraph of the box.
    XlsxFixture& textBox(CellRef at, std::string text, std::uint16_t widthCols = 5, std::uint32_t heightRows = 4);
    // A chart sheet with a column chart of `values` (a range such as "=Data!$B$1:$B$3");
    // the worksheet for following cell calls stays the same.
    XlsxFixture& chartSheet(std::string name, std::string title, std::string values);

    // Serial dates count from 1904/1/1 rather than 1900/1/1.
    XlsxFixture& date1904();

    // Writes the workbook; a name ending in .xlsm gets the macro-enabled workbook type.
    // On failure returns false, removes the file and explains in error().
    bool save(const std::filesystem::path& path);
    const std::string& error() const { return error_; }

private:
    using CellWrite = std::function<int(lxw_workbook*, lxw_worksheet*)>;
    struct Sheet {
        std::string name;
        SheetState state = SheetState::Visible;
        bool isChart = false;
        std::string chartTitle;
        std::string chartValues;
        std::vector<CellWrite> writes;
        std::vector<TextBox> textBoxes;
    };

    Sheet& current();
    XlsxFixture& add(CellWrite write);
    bool writeSheets(lxw_workbook* workbook, PackageExtras& extras);
    bool writeChartSheet(lxw_workbook* workbook, const Sheet& sheet);
    bool writeWorksheet(lxw_workbook* workbook, const Sheet& sheet, int worksheetNumber, PackageExtras& extras);
    bool failSave(const std::filesystem::path& path, std::string message);

    std::vector<Sheet> sheets_;
    int currentWorksheet_ = -1;
    bool date1904_ = false;
    std::string error_;
};

}  // namespace veskaro::fixtures
