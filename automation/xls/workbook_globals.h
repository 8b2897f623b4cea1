#pragma once
// The workbook globals substream at the start of the stream: the BIFF version, the
// encryption marker, the code page, the sheet list and where the shared string table
// lies. Read at opening; the table itself is read when first asked for.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "automation/book/reader_opening.h"
#include "automation/xls/biff_record.h"
#include "automation/xls/record_stream.h"

namespace veskaro::automation::xls {

struct SheetPlace {
    SheetEntry entry;
    std::uint32_t position = 0;  // of the sheet's BOF in the stream, as BOUNDSHEET says
};

struct WorkbookGlobals {
    bool biff8 = true;
    std::uint16_t codePage = 1252;
    bool codePageStated = false;  // by a CODEPAGE record; else codePage is the one assumed
    std::vector<SheetPlace> sheets;
    std::vector<BiffRecord> sst;  // SST and its CONTINUE records; empty when there is none
    // Where every substream the sheet list names starts, Visual Basic modules included:
    // a sheet's records end where the next one starts.
    std::vector<std::uint32_t> substreamStarts;
    // The first damage the globals were read past; what came before still counts.
    std::optional<ReadError> damage;
};

struct GlobalsReading {
    WorkbookGlobals globals;
    OpenProblem problem = OpenProblem::None;
    ReadError error;
};

// `assumedCodePage` reads 8-bit sheet names of a workbook without a CODEPAGE record.
GlobalsReading readWorkbookGlobals(const WorkbookStream& stream, const char* part,
                                   std::uint16_t assumedCodePage = 1252);

// The BIFF version a BOF record announces: true for BIFF8, false for BIFF5/7, nothing
// for any other (BIFF2-4 writers and the odd third-party BOF).
std::optional<bool> biffVersion(const BiffRecord& bof);

}  // namespace veskaro::automation::xls
