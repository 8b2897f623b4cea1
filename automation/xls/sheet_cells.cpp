#include "automation/xls/sheet_cells.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "automation/book/number_text.h"
#include "automation/cfb/little_endian.h"
#include "automation/xls/biff_strings.h"
#include "automation/xls/record_types.h"
#include "automation/xls/sheet_substream.h"

namespace veskaro::automation::xls {

namespace {

constexpr std::size_t kCellHeader = 6;  // row, column, format index
constexpr std::size_t kRkCell = 6;      // format index and RK value in a MULRK
constexpr std::size_t kFormulaResult = 14;  // header and the 8-byte cached result
constexpr std::uint16_t kNotANumber = 0xFFFF;  // in the result's top bytes: not a double
// The cached result's type, when it is not a double.
constexpr std::uint8_t kStringResult = 0;
constexpr std::uint8_t kBoolResult = 1;
constexpr std::uint8_t kErrorResult = 2;

double readDouble(const unsigned char* p) { return std::bit_cast<double>(cfb::le64(p)); }

// Cell records of one fixed size in BIFF5/7 and BIFF8; 0 for the others. Any other
// length means the record's header lies, and the records after it are read out of
// step until they happen to fall back into it: damage to say, not to pass over.
// (Some writers pad BOOLERR by a byte, so only a short one of those is damage.)
std::size_t fixedSize(std::uint16_t type) {
    switch (type) {
        case record::kLabelSst: return kCellHeader + 4;
        case record::kNumber: return kCellHeader + 8;
        case record::kRk: return kCellHeader + 4;
        case record::kBoolErr: return kCellHeader + 2;
        case record::kBlank: return kCellHeader;
        default: return 0;
    }
}

class CellReader {
public:
    CellReader(const CellScanContext& sheet, CellVisitor& visitor)
        : sheet_(sheet), visitor_(visitor), formats_(sheet.formats ? *sheet.formats : none_) {}

    // False once the visitor asks to stop.
    bool cell(SheetRecords& records, const BiffRecord& r);

private:
    bool emit(std::uint32_t row, std::uint32_t column, std::string_view text) {
        return text.empty() || visitor_.text(row + 1, column + 1, text);
    }
    bool number(std::uint32_t row, std::uint32_t column, std::uint16_t xf, double value) {
        return emit(row, column, NumberText(value)) && formats_.visitValue(visitor_, row + 1, column + 1, value, xf);
    }
    bool label(const BiffRecord& r);
    bool mulRk(const BiffRecord& r);
    // Notes damage when a MULRK or MULBLANK's length, its last column and the grid's
    // edge disagree on how many cells of `cellBytes` the run holds.
    void checkRun(const BiffRecord& r, std::size_t cellBytes);
    void damage(const BiffRecord& r, std::string expected) {
        // The first is reported: a sheet of damaged records must not grow a list as long.
        if (sheet_.damage && sheet_.damage->empty())
            sheet_.damage->push_back(readError(sheet_.part, r.offset, std::move(expected)));
    }
    bool boolErr(std::uint32_t row, std::uint32_t column, std::uint8_t value, bool error);
    bool formula(const BiffRecord& r);
    bool string(SheetRecords& records, const BiffRecord& r);

    const CellScanContext& sheet_;
    CellVisitor& visitor_;
    static inline const CellFormats none_{};
    const CellFormats& formats_;
    // The cell of a formula whose cached string comes in the STRING record after it.
    std::optional<std::pair<std::uint16_t, std::uint16_t>> pendingString_;
    std::vector<BiffRecord> chain_;
    std::string text_;
};

// Types that only BIFF2-4 sheets gave their cells, rows and BOFs (BIFF5 on numbers
// them 0x02xx or 0x04xx, or 0x0809): met in a BIFF5/7 or BIFF8 sheet they are the
// bytes of other records read out of step after a length that lied. (Type 0 is not
// among them: some BIFF5 writers leave empty records of that type in their sheets.)
bool earlierFormatType(std::uint16_t type) {
    return (type >= 0x0001 && type <= 0x0005) || (type >= 0x0007 && type <= 0x0009);
}

bool CellReader::cell(SheetRecords& records, const BiffRecord& r) {
    const auto& d = r.data;
    if (earlierFormatType(r.type)) damage(r, "a record of a BIFF5 or BIFF8 sheet, not of type " + std::to_string(r.type));
    // A string result's STRING comes before the next cell; one after it is stray.
    if (pendingString_ && r.type != record::kString && record::isCell(r.type)) pendingString_.reset();
    if (const std::size_t size = fixedSize(r.type);
        size != 0 && (d.size() < size || (d.size() > size && r.type != record::kBoolErr)))
        damage(r, "a cell record of " + std::to_string(size) + " bytes, not " + std::to_string(d.size()));
    switch (r.type) {
        case record::kLabelSst:
            if (d.size() < kCellHeader + 4) return true;
            return visitor_.sharedString(cfb::le16(d.data()) + 1u, cfb::le16(d.data() + 2) + 1u,
                                         cfb::le32(d.data() + kCellHeader));
        case record::kLabel:
        case record::kRString:
            return label(r);
        case record::kNumber:
            if (d.size() < kCellHeader + 8) return true;
            return number(cfb::le16(d.data()), cfb::le16(d.data() + 2), cfb::le16(d.data() + 4),
                          readDouble(d.data() + kCellHeader));
        case record::kRk:
            if (d.size() < kCellHeader + 4) return true;
            return number(cfb::le16(d.data()), cfb::le16(d.data() + 2), cfb::le16(d.data() + 4),
                          RkValue(cfb::le32(d.data() + kCellHeader)));
        case record::kMulRk:
            return mulRk(r);
        case record::kMulBlank:
            checkRun(r, 2);
            return true;
        case record::kBoolErr:
            if (d.size() < kCellHeader + 2) return true;
            return boolErr(cfb::le16(d.data()), cfb::le16(d.data() + 2), d[kCellHeader], d[kCellHeader + 1] != 0);
        case record::kFormula:
            return formula(r);
        case record::kString:
            return string(records, r);
        default:
            return true;
    }
}

bool CellReader::label(const BiffRecord& r) {
    if (r.data.size() < kCellHeader) return true;
    BiffRecord text = r;
    text.data = r.data.subspan(kCellHeader);
    ContinuedReader in(std::span(&text, 1));
    text_.clear();
    // A cut-off label still gives the characters it has.
    if (sheet_.biff8) readUnicodeString(in, false, text_);
    else readByteString(in, false, *sheet_.codePage, text_);
    return emit(cfb::le16(r.data.data()), cfb::le16(r.data.data() + 2), text_);
}

void CellReader::checkRun(const BiffRecord& r, std::size_t cellBytes) {
    const auto& d = r.data;
    const std::string what = r.type == record::kMulRk ? "MULRK" : "MULBLANK";
    if (d.size() < 4 + cellBytes + 2) {
        damage(r, "a " + what + " record holding a cell and its last column");
        return;
    }
    const std::size_t count = (d.size() - 6) / cellBytes;
    const std::uint32_t first = cfb::le16(d.data() + 2);
    if ((d.size() - 6) % cellBytes != 0) {
        damage(r, "a " + what + " record ending with its last column after whole cells");
        return;
    }
    const std::uint32_t last = cfb::le16(d.data() + d.size() - 2);
    if (first + count - 1 > 0xFFFFu) damage(r, "a " + what + " run ending within the sheet's columns");
    else if (last != first + count - 1)
        damage(r, "a " + what + " run ending at column " + std::to_string(first + count - 1) + ", as its " +
                      std::to_string(count) + " cells say, not " + std::to_string(last));
}

bool CellReader::mulRk(const BiffRecord& r) {
    const auto& d = r.data;
    checkRun(r, kRkCell);
    // Row and first column, then a format index and RK value per cell, then the last
    // column. The length alone gives the count, also when the last column is missing.
    if (d.size() < 4 + kRkCell) return true;
    const std::uint16_t row = cfb::le16(d.data());
    const std::uint16_t first = cfb::le16(d.data() + 2);
    const std::size_t count = (d.size() - 4) / kRkCell;
    // Columns are 16-bit: a run said to go past the last one is damage, and ends there.
    const std::size_t inGrid = std::min<std::size_t>(count, 0x10000u - first);
    for (std::size_t i = 0; i < inGrid; ++i) {
        const unsigned char* p = d.data() + 4 + i * kRkCell;
        if (!number(row, first + static_cast<std::uint32_t>(i), cfb::le16(p), RkValue(cfb::le32(p + 2)))) return false;
    }
    return true;
}

bool CellReader::boolErr(std::uint32_t row, std::uint32_t column, std::uint8_t value, bool error) {
    if (error) return emit(row, column, ErrorCodeText(value));
    return emit(row, column, value ? "TRUE" : "FALSE");
}

bool CellReader::formula(const BiffRecord& r) {
    const auto& d = r.data;
    pendingString_.reset();
    if (d.size() < kFormulaResult) return true;
    const std::uint16_t row = cfb::le16(d.data());
    const std::uint16_t column = cfb::le16(d.data() + 2);
    const unsigned char* result = d.data() + kCellHeader;
    if (cfb::le16(result + 6) != kNotANumber) return number(row, column, cfb::le16(d.data() + 4), readDouble(result));
    switch (result[0]) {
        case kStringResult:
            pendingString_.emplace(row, column);
            return true;
        case kBoolResult:
            return boolErr(row, column, result[2], false);
        case kErrorResult:
            return boolErr(row, column, result[2], true);
        default:
            return true;  // an empty string, or a type no writer uses
    }
}

bool CellReader::string(SheetRecords& records, const BiffRecord& r) {
    chain_.assign(1, r);
    records.takeFollowing(record::kContinue, chain_);
    if (!pendingString_) return true;
    const auto [row, column] = *pendingString_;
    pendingString_.reset();
    ContinuedReader in(chain_);
    text_.clear();
    if (sheet_.biff8) readUnicodeString(in, false, text_);
    else readByteString(in, false, *sheet_.codePage, text_);
    return emit(row, column, text_);
}

}  // namespace

Result<void> scanSheetCells(const CellScanContext& sheet, CellVisitor& visitor) {
    auto records = SheetRecords::at(sheet.stream, sheet.position, sheet.part);
    if (!records) return records.error();
    CellReader reader(sheet, visitor);
    for (;;) {
        auto r = records->next();
        if (!r) return r.error();
        if (!r.value()) {
            if (auto early = earlyEnd(sheet.stream, records->offset(), sheet.part)) return *early;
            return {};
        }
        if (!reader.cell(records.value(), *r.value())) return {};
    }
}

}  // namespace veskaro::automation::xls
