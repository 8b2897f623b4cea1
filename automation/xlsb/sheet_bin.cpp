#include <cstring>

#include "automation/book/number_text.h"
#include "automation/package/relationships.h"
#include "automation/xlsb/binary_parts.h"
#include "automation/xlsb/record_reader.h"
#include "automation/xlsb/record_types.h"
#include "automation/xlsb/xlsb_strings.h"

namespace veskaro::automation::xlsb {

namespace {

// A sheet has 1,048,576 rows and 16,384 columns; a cell past them is not shown, so
// it is not found either, and the sheet is reported as searched in part.
constexpr std::uint32_t kRows = 1u << 20;
constexpr std::uint32_t kColumns = 1u << 14;
// A cell's style index is the low 24 bits of the word after its column; the flags
// above it say nothing of the value.
constexpr std::uint32_t kStyleBits = 0x00FF'FFFF;

class SheetRecords : public RecordHandler {
public:
    SheetRecords(std::string_view partName, CellVisitor& visitor, SheetDamage& damage, const CellFormats& formats)
        : partName_(partName), visitor_(visitor), damage_(damage), formats_(formats) {}

    // Blank cells hold only a style: passed over unread like any other record.
    bool wants(std::uint32_t type) const override {
        return (type <= rt::kFmlaError && type != rt::kCellBlank) || type == rt::kCellRString ||
               type == rt::kBeginSheetData || type == rt::kEndSheetData;
    }

    bool record(const Record& r) override {
        if (r.type == rt::kEndSheetData) return false;  // the rest of the part holds no cells
        if (r.type == rt::kBeginSheetData) {
            inData_ = true;
            return true;
        }
        // Rows and cells stand only inside the sheet data: one before it is the bytes of
        // other records read out of step after a length that lied, which may have
        // swallowed cells. Read on, and say so.
        if (!inData_) note(r, "rows and cells after the sheet data's start (BrtBeginSheetData)");
        RecordCursor cursor(r.data);
        if (r.type == rt::kRowHdr) {
            std::uint32_t row = 0;
            if (!cursor.u32(row)) return fail(r, "a row number");
            row_ = row < kRows ? row + 1 : 0;
            if (row_ == 0) note(r, "a row within the sheet's " + std::to_string(kRows) + ", not row " + std::to_string(std::uint64_t{row} + 1));
            return true;
        }
        // Every cell record opens with its column and style.
        std::uint32_t column = 0, style = 0;
        if (!cursor.u32(column) || !cursor.u32(style)) return fail(r, "a cell's column and style");
        style_ = style & kStyleBits;
        if (row_ == 0) return true;
        if (column >= kColumns) {
            note(r, "a column within the sheet's " + std::to_string(kColumns) + ", not column " +
                        std::to_string(std::uint64_t{column} + 1));
            return true;
        }
        return cell(r, cursor, column + 1);
    }

private:
    bool cell(const Record& r, RecordCursor& cursor, std::uint32_t column) {
        std::uint32_t u = 0;
        std::uint8_t byte = 0;
        double number = 0;
        switch (r.type) {
            case rt::kCellRk:
                if (!cursor.u32(u)) return fail(r, "a number");
                return emitNumber(column, RkValue(u));
            case rt::kCellReal:
            case rt::kFmlaNum:
                if (!cursor.f64(number)) return fail(r, "a number");
                return emitNumber(column, number);
            case rt::kCellBool:
            case rt::kFmlaBool:
                if (!cursor.u8(byte)) return fail(r, "a boolean");
                return emit(column, byte ? "TRUE" : "FALSE");
            case rt::kCellError:
            case rt::kFmlaError:
                if (!cursor.u8(byte)) return fail(r, "an error code");
                return emit(column, ErrorCodeText(byte));
            case rt::kCellIsst:
                if (!cursor.u32(u)) return fail(r, "a shared string index");
                if (u >= damage_.sharedStrings)
                    note(r, "a shared string index below the table's " + std::to_string(damage_.sharedStrings) +
                                 ", not " + std::to_string(u));
                return visitor_.sharedString(row_, column, u);
            case rt::kCellSt:
            case rt::kFmlaString:
                if (!readWideString(cursor, text_)) return fail(r, "a string within its record");
                return emit(column, text_);
            case rt::kCellRString:
                if (!readRichString(cursor, text_)) return fail(r, "a string within its record");
                return emit(column, text_);
            default:
                return true;
        }
    }

    bool emit(std::uint32_t column, std::string_view text) { return text.empty() || visitor_.text(row_, column, text); }
    bool emitNumber(std::uint32_t column, double value) {
        return emit(column, NumberText(value)) && formats_.visitValue(visitor_, row_, column, value, style_);
    }

    // Damage read past: the first is kept for the report, the scan goes on.
    void note(const Record& r, std::string expected) {
        if (!damage_.first) damage_.first = readError(std::string(partName_), r.offset, std::move(expected));
    }

    bool fail(const Record& r, std::string expected) {
        error = readError(std::string(partName_), r.offset, std::move(expected));
        return false;
    }

    std::string_view partName_;
    CellVisitor& visitor_;
    SheetDamage& damage_;
    const CellFormats& formats_;
    std::string text_;
    std::uint32_t style_ = 0;
    // 1-based; 0 while the current row is past the sheet's last. Cells before any
    // row header are taken as the first row's, as a lenient writer means them.
    std::uint32_t row_ = 1;
    bool inData_ = false;
};

}  // namespace

Result<void> scanSheetBin(const package::PartSource& part, CellVisitor& visitor, SheetDamage& damage,
                          const CellFormats& formats) {
    SheetRecords handler(part.name(), visitor, damage, formats);
    return readRecords(part, kMaxLargePart, handler);
}

}  // namespace veskaro::automation::xlsb
