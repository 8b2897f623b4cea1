#pragma once
// The records of a legacy workbook stream (BIFF5/7 and BIFF8), and the frame of a
// keyword's text inside it: the shared string holding it (its length and option
// fields), the label cells that point at that string, the sheet entry of the sheet
// those cells are on, or the cell record holding the text itself.
#include <string>

#include "stream_map.h"

namespace mutation {

std::vector<Record> biffRecords(const Bytes& stream);
StreamMap mapBiffStream(const Bytes& stream, const std::vector<Bytes>& keywordEncodings);
std::string biffRecordName(std::uint32_t type);
// The shared strings' texts, for keywords where the facts name none.
std::vector<std::u16string> biffSharedStrings(const Bytes& stream);

}  // namespace mutation
