#pragma once
// Keywords an original is known to hold: words of its cells' texts from the corpus's
// facts, with the bytes each is stored as in legacy and binary workbooks.
#include <map>
#include <string>
#include <vector>

#include "byte_edit.h"

namespace mutation {

// Cell texts per corpus file (relative path), from expected.tsv.
std::map<std::string, std::vector<std::string>> cellTextFacts(const std::string& expectedTsv);

// Words of at least four characters, at most 24 (cut), with no blank or quote,
// each once, longest first: long words rarely sit in a file by chance.
std::vector<std::string> keywordCandidates(const std::vector<std::string>& texts);

std::string utf8FromUtf16(const std::u16string& text);

// UTF-16LE, and for a legacy stream also the 8-bit form when every character fits.
std::vector<Bytes> keywordEncodings(const std::string& keyword, bool eightBitToo);

}  // namespace mutation
