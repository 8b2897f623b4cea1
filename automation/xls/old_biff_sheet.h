#pragma once
// One sheet of a BIFF2, BIFF3 or BIFF4 file: a single-sheet file's whole stream, or
// one BOF..EOF substream of a BIFF4 workbook. These versions keep every text in the
// cell records themselves (no shared string table) as code-page bytes.
#include <cstdint>
#include <optional>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/xls/biff_record.h"
#include "automation/xls/code_page.h"
#include "automation/xls/record_stream.h"

namespace veskaro::automation::xls {

// Record numbers of BIFF2-4 that differ from BIFF5 on.
namespace old_record {
inline constexpr std::uint16_t kDimensions2 = 0x0000;
inline constexpr std::uint16_t kInteger2 = 0x0002;
inline constexpr std::uint16_t kNumber2 = 0x0003;
inline constexpr std::uint16_t kLabel2 = 0x0004;
inline constexpr std::uint16_t kBoolErr2 = 0x0005;
inline constexpr std::uint16_t kFormula2 = 0x0006;
inline constexpr std::uint16_t kString2 = 0x0007;
inline constexpr std::uint16_t kNote = 0x001C;
inline constexpr std::uint16_t kBoundSheet = 0x0085;  // a BIFF4 workbook's sheet name
inline constexpr std::uint16_t kSheetHeader = 0x008F;  // right before a BIFF4 workbook's sheet
inline constexpr std::uint16_t kFormula3 = 0x0206;
inline constexpr std::uint16_t kFormula4 = 0x0406;

// BOF records of BIFF2, 3 and 4, of a file and of a sheet in a BIFF4 workbook.
bool isBof(std::uint16_t type);
}  // namespace old_record

struct OldSheetPlace {
    std::uint64_t position = 0;  // of its BOF
    std::uint64_t end = 0;       // where its records stop: past its EOF, or the stream's end
};

// The sheet's cells in record order. Cells read before damage are passed on; the
// damage is the error returned.
Result<void> scanOldSheetCells(const WorkbookStream& stream, const OldSheetPlace& sheet, const CodePage& codePage,
                               const char* part, CellVisitor& visitor);

// The sheet's NOTE records, each with its own payload, and the damage that ended the
// walk early.
struct OldSheetNotes {
    std::vector<BiffRecord> records;
    std::optional<ReadError> error;
};
OldSheetNotes collectOldSheetNotes(const WorkbookStream& stream, const OldSheetPlace& sheet, const char* part);

}  // namespace veskaro::automation::xls
