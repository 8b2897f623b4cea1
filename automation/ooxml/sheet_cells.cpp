#include <charconv>

#include "automation/book/cell_address.h"
#include "automation/ooxml/fast_part.h"
#include "automation/ooxml/parts.h"
#include "automation/package/relationships.h"
#include "automation/package/xstring.h"

namespace veskaro::automation::ooxml {

namespace {

enum class Capture { None, Value, Formula, Inline };

// Runs on xml::XmlScanner, or on SaxParser through SaxAdapter for UTF-16 parts.
class SheetHandler {
public:
    SheetHandler(CellVisitor& visitor, const CellFormats& formats) : visitor_(visitor), formats_(formats) {}
    bool stopRequested = false;

    template <class Attributes>
    void startElement(std::string_view local, const Attributes& a) {
        if (!inData_) {
            inData_ = local == "sheetData";
            return;
        }
        if (local == "row") {
            startRow(a.get("r"));
        } else if (local == "c") {
            startCell(a.get("r"), a.get("t"));
            // Only a workbook with date or percentage styles needs a cell's style.
            style_ = formats_.any() ? styleOf(a.get("s")) : 0;
        } else if (!inCell_) {
            return;
        } else if (local == "v") {
            capture_ = Capture::Value;
        } else if (local == "f") {
            capture_ = Capture::Formula;
        } else if (local == "is") {
            inInline_ = true;
        } else if (local == "rPh") {
            ++phonetic_;
        } else if (local == "t" && inInline_ && phonetic_ == 0) {
            capture_ = Capture::Inline;
        }
    }

    void endElement(std::string_view local) {
        if (!inData_) return;
        if (local == "sheetData") {
            inData_ = false;
            stopRequested = true;
        } else if (local == "c") {
            if (inCell_ && !emitCell()) stopRequested = true;
            inCell_ = false;
        } else if (local == "v" || local == "f" || local == "t") {
            capture_ = Capture::None;
        } else if (local == "is") {
            inInline_ = false;
        } else if (local == "rPh") {
            if (phonetic_ > 0) --phonetic_;
        }
    }

    void characters(std::string_view text) {
        switch (capture_) {
            case Capture::Value: appendBounded(value_, text); break;
            case Capture::Formula: appendBounded(formula_, text); break;
            case Capture::Inline: appendBounded(inline_, text); break;
            case Capture::None: break;
        }
    }

private:
    void startRow(std::string_view r) {
        std::uint32_t n = 0;
        const auto [p, ec] = std::from_chars(r.data(), r.data() + r.size(), n);
        row_ = (ec == std::errc() && n > 0) ? n : row_ + 1;
        column_ = 0;
    }

    static std::uint32_t styleOf(std::string_view s) {
        std::uint32_t style = 0;
        const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), style);
        return ec == std::errc() ? style : 0;
    }

    void startCell(std::string_view ref, std::string_view type) {
        CellPosition at;
        if (ParseA1(ref, kStoredA1, at)) {
            row_ = at.row;
            column_ = at.column;
        } else {
            ++column_;  // cells without a reference follow the previous one
        }
        if (row_ == 0) row_ = 1;
        type_ = classify(type);
        value_.clear();
        formula_.clear();
        inline_.clear();
        inCell_ = true;
        inInline_ = false;
        phonetic_ = 0;
        capture_ = Capture::None;
    }

    enum class Type { Number, Shared, Inline, Str, Bool, Error, Other };
    static Type classify(std::string_view t) {
        if (t.empty() || t == "n") return Type::Number;
        if (t == "s") return Type::Shared;
        if (t == "inlineStr") return Type::Inline;
        if (t == "str") return Type::Str;
        if (t == "b") return Type::Bool;
        if (t == "e") return Type::Error;
        return Type::Other;
    }

    // A cell is found by its formula text and by its value, as a find in formulas
    // and values would.
    bool emitCell() {
        if (!formula_.empty()) {
            formula_.insert(formula_.begin(), '=');
            if (!visitor_.text(row_, column_, formula_)) return false;
        }
        switch (type_) {
            case Type::Shared: {
                std::uint32_t index = 0;
                const auto [p, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), index);
                if (ec == std::errc()) return visitor_.sharedString(row_, column_, index);
                return true;
            }
            case Type::Inline:
                package::decodeXString(inline_);
                if (!inline_.empty()) return visitor_.text(row_, column_, inline_);
                // Some writers put an inline string's text in <v>.
                [[fallthrough]];
            case Type::Str:
                package::decodeXString(value_);
                break;
            case Type::Bool:
                if (value_ == "1" || value_ == "0") value_ = value_ == "1" ? "TRUE" : "FALSE";
                break;
            case Type::Number:
                return value_.empty() || (visitor_.text(row_, column_, value_) && formattedValue());
            default:
                break;
        }
        return value_.empty() || visitor_.text(row_, column_, value_);
    }

    // A date, time or percentage is also found by its formula-bar text.
    bool formattedValue() {
        if (formats_.of(style_) == ValueFormat::General) return true;
        double number = 0;
        const auto [p, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), number);
        if (ec != std::errc()) return true;
        return formats_.visitValue(visitor_, row_, column_, number, style_);
    }

    CellVisitor& visitor_;
    const CellFormats& formats_;
    std::string value_, formula_, inline_;
    std::uint32_t row_ = 0, column_ = 0, style_ = 0;
    Type type_ = Type::Number;
    Capture capture_ = Capture::None;
    int phonetic_ = 0;
    bool inData_ = false, inCell_ = false, inInline_ = false;
};

}  // namespace

Result<void> scanFormattedCells(xml::SaxParser& parser, const package::PartSource& part, const CellFormats& formats,
                                CellVisitor& visitor) {
    SheetHandler handler(visitor, formats);
    return scanPart(parser, part, kMaxLargePart, handler);
}

Result<void> scanSheetCells(xml::SaxParser& parser, const package::PartSource& part, CellVisitor& visitor) {
    return scanFormattedCells(parser, part, CellFormats{}, visitor);
}

Result<void> scanSheetCellsSax(xml::SaxParser& parser, const package::PartSource& part, CellVisitor& visitor) {
    const CellFormats none;
    SheetHandler handler(visitor, none);
    SaxAdapter<SheetHandler> adapter(handler);
    return part.parse(parser, kMaxLargePart, adapter);
}

}  // namespace veskaro::automation::ooxml
