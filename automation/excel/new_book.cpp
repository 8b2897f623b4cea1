/*
 * Keeps the sheets of a new workbook in memory and offers their texts to the search through the
 * same visitor calls as an opened file. Cells are stored sparsely: put and setNumberFormat keep an
 * entry only while it has text or a number format, and the scan and the column fitting pass over
 * entries without text. Column widths are estimated from the characters' code points, not measured
 * with a font.
 */
#include "automation/excel/new_book.h"

#include <algorithm>

namespace veskaro::automation {

namespace {

// The widest column a sheet allows.
constexpr double kMaxColumnWidth = 255;

// One code point from UTF-8; a byte that starts no valid sequence counts as itself.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    // `at` must lie inside the text. It moves on by at least one byte, so callers' loops end.
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // ASCII, stray bytes and sequences cut off by the end of the text all take one byte.
    if (length <= 1 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return lead;
    }
    // Keeps the lead byte's payload bits: E4 B8 AD starts with 4 and, six bits at a time, becomes
    // 0x4E2D.
    char32_t cp = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is used up, so the byte that broke the sequence is read afresh
            // next time.
            ++at;
            return lead;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return cp;
}

bool inRange(char32_t cp, char32_t first, char32_t last) { return cp >= first && cp <= last; }

bool isZeroWidth(char32_t cp) {
    return cp < 0x20 || inRange(cp, 0x7F, 0x9F) || inRange(cp, 0x0300, 0x036F) || inRange(cp, 0x1AB0, 0x1AFF) ||
           inRange(cp, 0x1DC0, 0x1DFF) || inRange(cp, 0x200B, 0x200F) || inRange(cp, 0x20D0, 0x20FF) ||
           inRange(cp, 0xFE00, 0xFE0F) || inRange(cp, 0xFE20, 0xFE2F);
}

// East Asian wide and full-width characters.
bool isWide(char32_t cp) {
    return inRange(cp, 0x1100, 0x115F) || (inRange(cp, 0x2E80, 0xA4CF) && cp != 0x303F) ||
           inRange(cp, 0xAC00, 0xD7A3) || inRange(cp, 0xF900, 0xFAFF) || inRange(cp, 0xFE30, 0xFE4F) ||
           inRange(cp, 0xFF00, 0xFF60) || inRange(cp, 0xFFE0, 0xFFE6) || inRange(cp, 0x1F300, 0x1F64F) ||
           inRange(cp, 0x1F900, 0x1F9FF) || inRange(cp, 0x20000, 0x3FFFD);
}

// Letters of the default font are on average a little wider than its digit, and a
// cell has a margin on each side.
double columnWidthFor(double units, double fontSize) {
    // Ten units at the default size give 10 * 1.1 + 1 = 12, at twice that size 23. From 231 units
    // at the default size the cap of 255 applies.
    return std::min(kMaxColumnWidth, units * 1.1 * fontSize / NewSheet::kDefaultFontSize + 1.0);
}

}  // namespace

// Counts in widths of a narrow character: "A" followed by U+4E2D gives 3, while a combining accent
// adds nothing.
double TextWidthUnits(std::string_view utf8) {
    double units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t cp = nextCodePoint(utf8, at);
        units += isZeroWidth(cp) ? 0 : isWide(cp) ? 2 : 1;
    }
    return units;
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    // Code points above 0xFFFF take a surrogate pair in UTF-16, so "a" with U+1F600 gives 3.
    for (std::size_t at = 0; at < utf8.size();) units += nextCodePoint(utf8, at) > 0xFFFF ? 2 : 1;
    return units;
}

void NewSheet::put(std::uint32_t row, std::uint32_t column, std::string text) {
    const auto k = key(row, column);
    if (!text.empty()) {
        cells[k].text = std::move(text);
        return;
    }
    // Emptying a cell never creates an entry, and one that still has a number format stays.
    const auto found = cells.find(k);
    if (found == cells.end()) return;
    found->second.text.clear();
    if (found->second.numberFormat.empty()) cells.erase(found);
}

void NewSheet::setNumberFormat(std::uint32_t row, std::uint32_t column, std::string format) {
    // "General" is the same as having no format, so it is stored as empty and may free the entry.
    if (format == "General") format.clear();
    const auto k = key(row, column);
    if (!format.empty()) {
        cells[k].numberFormat = std::move(format);
        return;
    }
    const auto found = cells.find(k);
    if (found == cells.end()) return;
    found->second.numberFormat.clear();
    if (found->second.text.empty()) cells.erase(found);
}

// Null for a cell with neither text nor format; otherwise a pointer into the sheet's own entry,
// gone once that cell is erased.
const NewCell* NewSheet::cell(std::uint32_t row, std::uint32_t column) const {
    const auto found = cells.find(key(row, column));
    return found == cells.end() ? nullptr : &found->second;
}

// Without a column, fits every column that holds text; columns without text keep their width.
// Widths use the font size of this moment and do not follow later changes of text.
void NewSheet::fitColumns(std::optional<std::uint32_t> column) {
    std::map<std::uint32_t, double> widest;
    for (const auto& [k, c] : cells) {
        const CellPosition at = position(k);
        if (c.text.empty() || (column && at.column != *column)) continue;
        double& units = widest[at.column];
        units = std::max(units, TextWidthUnits(c.text));
    }
    for (const auto& [col, units] : widest) columnWidths[col] = columnWidthFor(units, fontSize);
}

// entries_ and sheets_ run in parallel: the same index must mean the same sheet in both.
NewBook::NewBook() : entries_{SheetEntry{"Sheet1"}}, sheets_(1) {}

Result<void> NewBook::scanCells(std::size_t sheet, CellVisitor& visitor) {
    if (sheet >= sheets_.size()) return readError("sheet " + std::to_string(sheet + 1), 0, "a sheet of the workbook");
    for (const auto& [k, c] : sheets_[sheet].cells) {
        if (c.text.empty()) continue;
        const CellPosition at = NewSheet::position(k);
        // A visitor that has seen enough ends the scan early, which still counts as success.
        if (!visitor.text(at.row, at.column, c.text)) break;
    }
    return {};
}

}  // namespace veskaro::automation
