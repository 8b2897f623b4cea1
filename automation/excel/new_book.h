#pragma once
// A workbook made by the engine rather than opened: one worksheet whose cells,
// number formats, font size, column widths and selection are kept in memory until
// the workbook is shown. It is read like any other workbook, so a search of its
// cells sees what was put there.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/shared_strings.h"
#include "automation/book/book_reader.h"
#include "automation/book/sheet_size.h"
#include "automation/excel/find_index.h"

namespace veskaro::automation {

struct NewCell {
    std::string text;
    std::string numberFormat;  // empty: General
};

struct NewSheet {
    static constexpr double kDefaultFontSize = 11;

    // Row-major order: the key is the row above the column.
    std::map<std::uint64_t, NewCell> cells;
    double fontSize = kDefaultFontSize;
    std::map<std::uint32_t, double> columnWidths;  // fitted columns, in characters of the default font
    CellPosition activeCell{1, 1};
    bool allSelected = false;

    static std::uint64_t key(std::uint32_t row, std::uint32_t column) {
        return (static_cast<std::uint64_t>(row) << 16) | column;
    }
    static CellPosition position(std::uint64_t key) {
        return {static_cast<std::uint32_t>(key >> 16), static_cast<std::uint32_t>(key & 0xFFFF)};
    }

    // An empty text empties the cell; its number format stays.
    void put(std::uint32_t row, std::uint32_t column, std::string text);
    // "General" (or nothing) takes the cell's own format away.
    void setNumberFormat(std::uint32_t row, std::uint32_t column, std::string format);
    const NewCell* cell(std::uint32_t row, std::uint32_t column) const;
    // Fits one column, or every column that holds text, to its widest text at the
    // sheet's font size. A column without text keeps the width it had.
    void fitColumns(std::optional<std::uint32_t> column = std::nullopt);
};

// The width of a text in characters of the default font's digit width: one for most
// characters, two for East Asian wide and full-width ones, none for combining marks
// and control characters.
double TextWidthUnits(std::string_view utf8);
// UTF-16 units of UTF-8 text, which is how a cell's length is limited.
std::size_t Utf16Length(std::string_view utf8);

class NewBook : public BookReader {
public:
    NewBook();

    const std::vector<SheetEntry>& sheets() const override { return entries_; }
    Result<const SharedStrings*> sharedStrings() override { return &noStrings_; }
    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) override;
    SheetShapes shapes(std::size_t) override { return {}; }

    NewSheet& sheet(std::size_t index) { return sheets_.at(index); }
    const NewSheet& sheet(std::size_t index) const { return sheets_.at(index); }
    std::size_t activeSheet = 0;

private:
    std::vector<SheetEntry> entries_;
    std::vector<NewSheet> sheets_;
    SharedStrings noStrings_;
};

}  // namespace veskaro::automation
