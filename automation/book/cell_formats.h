#pragma once
// The number formats of a workbook's cell styles, read once per workbook, so that a
// date, time or percentage cell is also found by the text the formula bar shows.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/number_format.h"

namespace veskaro::automation {

// Format definitions a workbook may hold: format ids are 16-bit in the binary formats
// and the application itself stops far below this, so more is hostile.
inline constexpr std::size_t kMaxNumberFormats = 65'536;
// Cell styles: the application keeps at most 64,000 per workbook; more is hostile, and
// each one held costs a byte.
inline constexpr std::size_t kMaxCellStyles = 65'536;

class CellFormats {
public:
    DateSystem dates = DateSystem::From1900;

    ValueFormat of(std::uint32_t style) const {
        return style < styles_.size() ? styles_[style] : ValueFormat::General;
    }
    // Whether any style formats a number other than as itself: when none does, a
    // reader need not even look at a cell's style.
    bool any() const { return any_; }

    // After a number cell's own text: the formula-bar text of its value, when its style
    // gives one. False when the visitor asks to stop.
    bool visitValue(CellVisitor& visitor, std::uint32_t row, std::uint32_t column, double value,
                    std::uint32_t style) const {
        if (!any_) return true;
        const ValueFormat kind = of(style);
        if (kind == ValueFormat::General) return true;
        const std::string text = FormulaBarText(value, kind, dates);
        return text.empty() || visitor.text(row, column, text);
    }

private:
    friend class CellFormatsBuilder;
    std::vector<ValueFormat> styles_;
    bool any_ = false;
};

// Collects format definitions and styles in the order a part gives them; a style may
// name a format defined after it.
class CellFormatsBuilder {
public:
    // False once the limit is reached: the format is not kept.
    bool addFormat(std::uint32_t id, std::string_view code);
    bool addStyle(std::uint32_t formatId);
    std::size_t styles() const { return styleFormats_.size(); }
    CellFormats build(DateSystem dates) const;

private:
    std::unordered_map<std::uint32_t, ValueFormat> defined_;
    std::vector<std::uint32_t> styleFormats_;
};

}  // namespace veskaro::automation
