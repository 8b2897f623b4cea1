#pragma once
// Legacy binary workbooks (.xls): BIFF records in a compound file's Workbook (BIFF8)
// or Book (BIFF5/7) stream.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "automation/book/limits.h"
#include "automation/book/open_options.h"
#include "automation/book/reader_opening.h"
#include "automation/cfb/compound_file.h"

namespace veskaro::automation::xls {

// Reads the workbook globals (sheet list, code page, encryption); cells, strings and
// shapes of a sheet are read when asked.
// Its stream is read whole up to `readWholeUpTo` bytes, and through the file's sectors
// a window at a time when larger.
ReaderOpening openXlsBook(cfb::CompoundFile file, std::uint64_t readWholeUpTo = kMaxReadWhole,
                          const OpenOptions& options = {});

// The same on the workbook stream's bytes themselves, as found in the compound file.
ReaderOpening openWorkbookStream(std::vector<unsigned char> stream, const OpenOptions& options = {});

// A file that is a bare BIFF5 or BIFF8 workbook stream, with no compound file around
// it: some writers save one so, and the spreadsheet application opens it.
ReaderOpening openBareWorkbookStream(std::shared_ptr<const cfb::ByteSource> file, const OpenOptions& options = {});

}  // namespace veskaro::automation::xls
