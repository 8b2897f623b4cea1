#include "automation/xls/old_biff_sheet.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>

#include "automation/book/number_text.h"
#include "automation/cfb/little_endian.h"
#include "automation/xls/record_types.h"

namespace veskaro::automation::xls {

bool old_record::isBof(std::uint16_t type) {
    return type == record::kBofBiff2 || type == record::kBofBiff3 || type == record::kBofBiff4;
}

namespace {

// BIFF2 cells open with row, column and a 3-byte cell attribute block; BIFF3 on with
// row, column and a 2-byte format index.
constexpr std::size_t kCellHeader2 = 7;
constexpr std::size_t kCellHeader = 6;
constexpr std::uint16_t kNotANumber = 0xFFFF;  // in a cached result's top bytes: not a double
constexpr std::uint8_t kStringResult = 0;
constexpr std::uint8_t kBoolResult = 1;
constexpr std::uint8_t kErrorResult = 2;

double readDouble(const unsigned char* p) { return std::bit_cast<double>(cfb::le64(p)); }

// The records of one sheet, its BOF checked, up to its EOF. Embedded BOF..EOF pairs
// are stepped over, as in later versions.
class OldSheetWalk {
public:
    OldSheetWalk(const WorkbookStream& stream, const OldSheetPlace& sheet, const char* part)
        : records_(stream.first(sheet.end), sheet.position, part), part_(part) {}

    Result<void> start() {
        auto first = records_.next();
        if (!first) return first.error();
        if (!first.value() || !old_record::isBof(first.value()->type))
            return readError(part_, records_.offset(), "a BIFF2-4 BOF record where the sheet starts");
        return {};
    }
    // The next record of the sheet itself; nothing after its EOF.
    Result<std::optional<BiffRecord>> next() {
        while (!done_) {
            auto next = records_.next();
            if (!next) return next.error();
            if (!next.value()) return readError(part_, records_.offset(), "an EOF record ending the sheet");
            const BiffRecord& r = *next.value();
            if (old_record::isBof(r.type) || r.type == record::kBof) {
                ++nested_;
                continue;
            }
            if (r.type == record::kEof) {
                if (nested_ == 0) break;
                --nested_;
                continue;
            }
            if (nested_ == 0) return next;
        }
        done_ = true;
        return std::optional<BiffRecord>{};
    }

private:
    RecordStream records_;
    const char* part_;
    std::uint32_t nested_ = 0;
    bool done_ = false;
};

class OldCellReader {
public:
    OldCellReader(const CodePage& codePage, CellVisitor& visitor) : codePage_(codePage), visitor_(visitor) {}

    // False once the visitor asks to stop.
    bool cell(const BiffRecord& r) {
        const auto& d = r.data;
        switch (r.type) {
            case old_record::kInteger2:
                if (d.size() < kCellHeader2 + 2) return true;
                return number(d, cfb::le16(d.data() + kCellHeader2));
            case old_record::kNumber2:
                if (d.size() < kCellHeader2 + 8) return true;
                return number(d, readDouble(d.data() + kCellHeader2));
            case record::kNumber:
                if (d.size() < kCellHeader + 8) return true;
                return number(d, readDouble(d.data() + kCellHeader));
            case record::kRk:
                if (d.size() < kCellHeader + 4) return true;
                return number(d, RkValue(cfb::le32(d.data() + kCellHeader)));
            case old_record::kLabel2:
                if (d.size() < kCellHeader2 + 1) return true;
                return emit(d, bytesText(d.subspan(kCellHeader2 + 1), d[kCellHeader2]));
            case record::kLabel:
            case record::kRString:
                if (d.size() < kCellHeader + 2) return true;
                return emit(d, bytesText(d.subspan(kCellHeader + 2), cfb::le16(d.data() + kCellHeader)));
            case old_record::kBoolErr2:
                if (d.size() < kCellHeader2 + 2) return true;
                return boolErr(d, d[kCellHeader2], d[kCellHeader2 + 1] != 0);
            case record::kBoolErr:
                if (d.size() < kCellHeader + 2) return true;
                return boolErr(d, d[kCellHeader], d[kCellHeader + 1] != 0);
            case old_record::kFormula2:
                return formula(d, kCellHeader2);
            case old_record::kFormula3:
            case old_record::kFormula4:
                return formula(d, kCellHeader);
            case old_record::kString2:
                if (d.empty()) return true;
                return pending(bytesText(d.subspan(1), d[0]));
            case record::kString:
                if (d.size() < 2) return true;
                return pending(bytesText(d.subspan(2), cfb::le16(d.data())));
            default:
                return true;
        }
    }

private:
    // A text's characters as its count gives them, cut where the record ends: a
    // damaged label still gives what it holds.
    const std::string& bytesText(std::span<const unsigned char> bytes, std::size_t count) {
        text_.clear();
        codePage_.append(text_, bytes.first(std::min(count, bytes.size())));
        return text_;
    }
    bool at(std::span<const unsigned char> d, std::string_view text) {
        return text.empty() || visitor_.text(cfb::le16(d.data()) + 1u, cfb::le16(d.data() + 2) + 1u, text);
    }
    bool emit(std::span<const unsigned char> d, std::string_view text) {
        pendingString_.reset();
        return at(d, text);
    }
    bool number(std::span<const unsigned char> d, double value) { return emit(d, NumberText(value)); }
    bool boolErr(std::span<const unsigned char> d, std::uint8_t value, bool error) {
        return emit(d, error ? ErrorCodeText(value) : value ? "TRUE" : "FALSE");
    }
    bool formula(std::span<const unsigned char> d, std::size_t header) {
        pendingString_.reset();
        if (d.size() < header + 8) return true;
        const unsigned char* result = d.data() + header;
        if (cfb::le16(result + 6) != kNotANumber) return number(d, readDouble(result));
        switch (result[0]) {
            case kStringResult:
                pendingString_.emplace(d.begin(), d.begin() + 4);
                return true;
            case kBoolResult:
                return boolErr(d, result[2], false);
            case kErrorResult:
                return boolErr(d, result[2], true);
            default:
                return true;
        }
    }
    // A formula's string result comes in the STRING record right after it; one with
    // no formula waiting is stray.
    bool pending(const std::string& text) {
        if (!pendingString_) return true;
        const std::vector<unsigned char> cell = std::move(*pendingString_);
        pendingString_.reset();
        return at(cell, text);
    }

    const CodePage& codePage_;
    CellVisitor& visitor_;
    std::optional<std::vector<unsigned char>> pendingString_;  // row and column of the formula
    std::string text_;
};

}  // namespace

Result<void> scanOldSheetCells(const WorkbookStream& stream, const OldSheetPlace& sheet, const CodePage& codePage,
                               const char* part, CellVisitor& visitor) {
    OldSheetWalk walk(stream, sheet, part);
    if (auto started = walk.start(); !started) return started;
    OldCellReader reader(codePage, visitor);
    for (;;) {
        auto r = walk.next();
        if (!r) return r.error();
        if (!r.value()) return {};
        if (!reader.cell(*r.value())) return {};
    }
}

OldSheetNotes collectOldSheetNotes(const WorkbookStream& stream, const OldSheetPlace& sheet, const char* part) {
    OldSheetNotes out;
    OldSheetWalk walk(stream, sheet, part);
    if (auto started = walk.start(); !started) {
        out.error = started.error();
        return out;
    }
    for (;;) {
        auto r = walk.next();
        if (!r) {
            out.error = r.error();
            return out;
        }
        if (!r.value()) return out;
        if (r.value()->type == old_record::kNote) out.records.push_back(ownedRecord(*r.value()));
    }
}

}  // namespace veskaro::automation::xls
