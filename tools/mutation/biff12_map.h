#pragma once
// The records of a binary package part (BIFF12: a type of one or two bytes and a
// length of one to four, seven bits each), and the frame of a keyword's text: the
// shared-string item or inline cell holding it, and the cells pointing at the item.
#include <set>
#include <string>

#include "stream_map.h"

namespace mutation {

std::vector<Record> biff12Records(const Bytes& part);
Bytes biff12Header(std::uint32_t type, std::size_t length);
// The indices of the shared-string items that hold the keyword.
std::set<std::uint32_t> biff12KeywordItems(const Bytes& sharedStrings, const std::vector<Bytes>& keywordEncodings);
StreamMap mapBiff12Part(const Bytes& part, const std::vector<Bytes>& keywordEncodings,
                        const std::set<std::uint32_t>& keywordItems);
std::string biff12RecordName(std::uint32_t type);
std::vector<std::u16string> biff12SharedStrings(const Bytes& sharedStrings);

}  // namespace mutation
