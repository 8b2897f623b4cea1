#pragma once
// Lower-casing for keyword matching, one code point at a time by its simple
// mapping, as the spreadsheet platform lower-cases: no context (a final capital
// sigma becomes σ like any other), no locale (I becomes i everywhere) and no
// expansion (İ becomes a plain i). The result may be shorter or longer than the
// text in bytes, so offsets into it say nothing about the text.
#include <string>
#include <string_view>

namespace veskaro::text {

// Replaces `out` with `text` lower-cased. Pure ASCII costs no ICU call. A byte
// that starts no well-formed UTF-8 sequence is kept as it is.
void LowerInto(std::string_view text, std::string& out);
std::string Lower(std::string_view text);

// Appends `text` lower-cased code point by code point, with no fast path: the
// reference that LowerInto must agree with.
void AppendLowerEachCodePoint(std::string_view text, std::string& out);

}  // namespace veskaro::text
