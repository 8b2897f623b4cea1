#pragma once
// The BIFF8 shared string table (SST and its CONTINUE records).
#include <span>
#include <string>
#include <vector>

#include "automation/book/read_error.h"
#include "automation/book/shared_strings.h"
#include "automation/book/text_pool.h"
#include "automation/xls/biff_record.h"

namespace veskaro::automation::xls {

// Strings in table order, rich runs and phonetic blocks left out. A counted string cut
// off by the records' end is an error; a table that ends cleanly before its count
// (however large the count), or goes on past it, gives the strings it has: writers
// get the count wrong both ways.
// Text past the budget `pool` grants is left out and set as the table's damage.
Result<SharedStrings> readSharedStringTable(std::span<const BiffRecord> records, const char* part,
                                            TextPool& pool = TextPool::process());

}  // namespace veskaro::automation::xls
