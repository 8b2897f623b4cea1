#include "automation/xls/sheet_substream.h"

#include "automation/cfb/little_endian.h"
#include "automation/xls/record_types.h"

namespace veskaro::automation::xls {

namespace {

constexpr std::uint16_t kGlobalsType = 0x0005;
constexpr std::uint16_t kWorksheetType = 0x0010;  // worksheets and dialog sheets
constexpr std::uint16_t kChartType = 0x0020;
constexpr std::uint16_t kMacroType = 0x0040;
constexpr std::uint8_t kDialogFlag = 0x10;  // WSBOOL's fDialog, in its first byte
// WSBOOL comes among a worksheet's first few dozen records, before its cells; looking
// no further keeps opening cheap however large the sheets are.
constexpr int kKindLookahead = 64;

}  // namespace

Result<SheetRecords> SheetRecords::at(const WorkbookStream& stream, std::uint64_t position, const char* part) {
    if (position >= stream.size())
        return readError(part, position, "a sheet within the " + std::to_string(stream.size()) + "-byte stream");
    RecordStream records(stream, position, part);
    auto first = records.next();
    if (!first) return first.error();
    if (!first.value() || first.value()->type != record::kBof)
        return readError(part, position, "a BOF record where the sheet list says the sheet starts");
    // The globals' own BOF would make a sheet of the sheet list.
    const BiffRecord& bof = *first.value();
    if (bof.data.size() >= 4 && cfb::le16(bof.data.data() + 2) == kGlobalsType)
        return readError(part, position, "a sheet's BOF record, not the workbook globals'");
    return SheetRecords(std::move(records), bof, part);
}

Result<std::optional<BiffRecord>> SheetRecords::next() {
    while (!done_) {
        auto next = records_.next();
        if (!next) return next.error();
        if (!next.value()) return readError(part_, records_.offset(), "an EOF record ending the sheet");
        const BiffRecord& r = *next.value();
        if (r.type == record::kBof) {
            ++nested_;
            continue;
        }
        if (r.type == record::kEof) {
            if (nested_ > 0) {
                --nested_;
                continue;
            }
            done_ = true;
            return next;
        }
        if (nested_ == 0) return next;
    }
    return std::optional<BiffRecord>{};
}

void SheetRecords::takeFollowing(std::uint16_t type, std::vector<BiffRecord>& out) {
    while (records_.peekType() == type) {
        auto more = records_.next();
        if (!more || !more.value()) return;
        out.push_back(*more.value());
    }
}

SheetKind sheetKindOf(const WorkbookStream& stream, std::uint64_t position, SheetKind listed) {
    auto sheet = SheetRecords::at(stream, position, kStreamPart);
    if (!sheet || sheet->bof().data.size() < 4) return listed;
    const std::uint16_t type = cfb::le16(sheet->bof().data.data() + 2);
    if (type == kChartType) return SheetKind::Chartsheet;
    if (type == kMacroType) return SheetKind::Macrosheet;
    if (type != kWorksheetType) return listed;
    for (int i = 0; i < kKindLookahead; ++i) {
        auto r = sheet->next();
        if (!r || !r.value()) break;
        const BiffRecord& rec = *r.value();
        if (rec.type == record::kWsBool && !rec.data.empty())
            return rec.data[0] & kDialogFlag ? SheetKind::Dialogsheet : SheetKind::Worksheet;
        if (rec.type == record::kDimensions) break;
    }
    return SheetKind::Worksheet;
}

std::optional<ReadError> earlyEnd(const WorkbookStream& stream, std::uint64_t end, const char* part) {
    if (end >= stream.size()) return std::nullopt;
    // Some writers leave a substream no sheet lists after a sheet: a BOF right after
    // the EOF shows the EOF was a true one.
    if (RecordStream(stream, end, part).peekType() == record::kBof) return std::nullopt;
    if (zeroBytes(stream, end, stream.size())) return std::nullopt;
    return readError(part, end - 4,
                     "the sheet's EOF record where its records end, at the next sheet or the stream's "
                     "end (offset " + std::to_string(stream.size()) + ")");
}

SheetRecordList collectSheetRecords(const WorkbookStream& stream, std::uint64_t position, const char* part) {
    SheetRecordList out;
    auto sheet = SheetRecords::at(stream, position, part);
    if (!sheet) {
        out.error = sheet.error();
        return out;
    }
    out.records.push_back(ownedRecord(sheet->bof()));
    // Cells make up most of a sheet and never hold drawing objects: they and the
    // CONTINUE records that go with them are left out.
    bool skipping = false;
    for (;;) {
        auto r = sheet->next();
        if (!r) {
            out.error = r.error();
            break;
        }
        if (!r.value()) {
            out.error = earlyEnd(stream, sheet->offset(), part);
            break;
        }
        const std::uint16_t type = r.value()->type;
        if (type != record::kContinue) skipping = record::isCellData(type);
        if (!skipping) out.records.push_back(ownedRecord(*r.value()));
    }
    return out;
}

}  // namespace veskaro::automation::xls
