#pragma once
// One sheet's substream: from the BOF that BOUNDSHEET points at to its EOF. Charts
// embedded in a sheet bring BOF..EOF substreams of their own, which are stepped over.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/xls/biff_record.h"
#include "automation/xls/record_stream.h"

namespace veskaro::automation::xls {

class SheetRecords {
public:
    // The substream at `position`; an error unless a BOF lies there, inside the stream.
    static Result<SheetRecords> at(const WorkbookStream& stream, std::uint64_t position, const char* part);

    const BiffRecord& bof() const { return bof_; }
    // The sheet's own records after its BOF, its EOF last, then nothing. A stream that
    // ends before the EOF is an error.
    Result<std::optional<BiffRecord>> next();
    // The records right after the current one that are of `type`, taken as well (the
    // CONTINUE records of a record).
    void takeFollowing(std::uint16_t type, std::vector<BiffRecord>& out);
    // Where the next record would start: past the EOF once the sheet is read.
    std::uint64_t offset() const { return records_.offset(); }

private:
    SheetRecords(RecordStream records, BiffRecord bof, const char* part)
        : records_(std::move(records)), bof_(std::move(bof)), part_(part) {}

    RecordStream records_;
    BiffRecord bof_;
    const char* part_;
    std::uint32_t nested_ = 0;
    bool done_ = false;
};

// The kind the sheet's BOF (and, for worksheets, its WSBOOL) gives; `listed` when the
// substream does not say.
SheetKind sheetKindOf(const WorkbookStream& stream, std::uint64_t position, SheetKind listed);

struct SheetRecordList {
    // BOF to EOF, embedded substreams and cells left out; each owns its payload.
    std::vector<BiffRecord> records;
    std::optional<ReadError> error;   // where the substream could not be read on
};
// Damage when the sheet's EOF, ending at `end`, is not where `stream` ends (bytes of
// nothing but zeros aside) nor followed by a substream's BOF: a false EOF the records
// met after losing their boundaries.
std::optional<ReadError> earlyEnd(const WorkbookStream& stream, std::uint64_t end, const char* part);

SheetRecordList collectSheetRecords(const WorkbookStream& stream, std::uint64_t position, const char* part);

}  // namespace veskaro::automation::xls
