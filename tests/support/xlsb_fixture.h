#pragma once
// Binary workbook packages (.xlsb) written from a description, so a test shows the
// workbook it reads. The description is plain data (sheets, cells, text boxes,
// notes) that can be filled once and written as other formats as well; only the
// choice between cell kinds is particular to how a binary sheet stores them.
//
//     XlsbBook book;
//     XlsbSheet& invoice = book.addSheet("Invoice");
//     invoice.cells = {XlsbCell::shared("A1", "合計"), XlsbCell::number("B1", 42),
//                      XlsbCell::formula("C1", "=A1", "合計")};
//     invoice.textBoxes.push_back({.row = 3, .col = 1, .text = "first\nsecond"});
//     invoice.notes.push_back({"B1", "check this"});
//     book.addSheet("Old", SheetState::Hidden);
//     book.addSheet("Chart", SheetState::Visible, automation::SheetKind::Chartsheet);
//     ASSERT_TRUE(writeXlsb(dir.file("book.xlsb"), book, &why)) << why;
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/book_reader.h"
#include "tests/support/xlsx_fixture.h"
#include "tests/support/zip_fixture.h"
#include "tools/textbox_drawing.h"

namespace veskaro::fixtures {

enum class XlsbCellKind {
    Blank,
    SharedString,   // an index into the shared-string table, which the writer builds
    InlineString,   // the text in the cell record itself
    Number,         // a double
    Rk,             // the compact form of a number; writing fails for a value it cannot hold
    Boolean,
    Error,          // "#DIV/0!", "#N/A", ...
    FormulaString,  // formula cells: the cached result of the kind named
    FormulaNumber,
    FormulaBoolean,
    FormulaError,
};

struct XlsbCell {
    explicit XlsbCell(CellRef at, XlsbCellKind kind = XlsbCellKind::Blank) : at(at), kind(kind) {}

    CellRef at;
    XlsbCellKind kind;
    std::string text;                // strings, and error texts
    double value = 0;                // numbers
    bool truth = false;              // booleans
    // A shared string with more than one run is written as rich text; `text` is
    // then the runs joined.
    std::vector<std::string> runs;
    std::string phonetic;            // a shared string's phonetic reading, if any
    std::string formulaText;         // "=A1+1", for other formats; the binary cell keeps a placeholder formula
    NumberFormat format;             // General unless given; a cell style is written for each one used

    // The cell with a number format of its own.
    XlsbCell formatted(NumberFormat numberFormat) const {
        XlsbCell out = *this;
        out.format = std::move(numberFormat);
        return out;
    }

    static XlsbCell blank(CellRef at);
    static XlsbCell shared(CellRef at, std::string text);
    static XlsbCell richShared(CellRef at, std::vector<std::string> runs, std::string phonetic = {});
    static XlsbCell inlineText(CellRef at, std::string text);
    static XlsbCell number(CellRef at, double value);
    static XlsbCell rk(CellRef at, double value);
    static XlsbCell boolean(CellRef at, bool value);
    static XlsbCell error(CellRef at, std::string errorText);
    static XlsbCell formula(CellRef at, std::string formula, std::string cached);
    static XlsbCell formula(CellRef at, std::string formula, double cached);
    static XlsbCell formulaBoolean(CellRef at, std::string formula, bool cached);
    static XlsbCell formulaError(CellRef at, std::string formula, std::string cachedError);
};

struct XlsbNote {
    CellRef at;
    std::string text;
    std::string author = "Veskaro";
};

struct XlsbSheet {
    std::string name;
    SheetState state = SheetState::Visible;
    automation::SheetKind kind = automation::SheetKind::Worksheet;
    std::vector<XlsbCell> cells;     // any order: written row by row
    std::vector<TextBox> textBoxes;  // in one drawing part; TextBox::worksheet is not used
    std::vector<XlsbNote> notes;     // in one binary comments part
};

struct XlsbBook {
    std::vector<XlsbSheet> sheets;
    bool date1904 = false;  // serial dates count from 1904/1/1 (BrtWbProp)

    XlsbSheet& addSheet(std::string name, SheetState state = SheetState::Visible,
                        automation::SheetKind kind = automation::SheetKind::Worksheet);
};

// The package's parts in order: content types first, then the workbook, its sheets and
// what they relate; a styles part (xl/styles.bin) when a cell has a number format. Empty with the reason in `why` when the description cannot be
// written (an RK value RK cannot hold, an unknown error text).
std::vector<ZipEntry> xlsbEntries(const XlsbBook& book, std::string* why = nullptr);
bool writeXlsb(const std::filesystem::path& path, const XlsbBook& book, std::string* why = nullptr);

// Record building blocks, for parts a test writes by hand.
std::string xlsbRecord(std::uint32_t type, std::string_view payload);
std::string xlsbU32(std::uint32_t value);
std::string xlsbWideString(std::string_view utf8);  // XLWideString of the UTF-16 form
// RichStr: plain, or with formatting runs and a phonetic reading when given.
std::string xlsbRichString(std::string_view utf8, const std::vector<std::uint16_t>& runStarts = {},
                           std::string_view phonetic = {});

}  // namespace veskaro::fixtures
