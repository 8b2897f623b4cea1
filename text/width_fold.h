#pragma once
// Width folding for keyword matching: full-width and half-width forms of a
// character compare equal (ＡＢＣ = ABC, ｶﾀｶﾅ = カタカナ, ｶﾞ = ガ), as a
// spreadsheet's Find treats them by default. Only width is folded: hiragana and
// katakana stay apart, and other compatibility characters (①, ㈱, ﬁ, ²) keep their
// own form.
//
// Each run of characters whose decomposition is <wide> or <narrow> is put through
// NFKC together with the character before it, so that a half-width voiced mark
// composes with the kana it follows. This rather than a full-width/half-width
// transliterator: the test of a character is a bit in a table made once, text
// without such characters (every ASCII text among it) costs no ICU call and no
// transliterator is made or run per text, nothing but width changes, and NFKC's
// composition joins ｶﾞ into the one character ガ that a typed keyword holds.
#include <string>
#include <string_view>

namespace veskaro::text {

// `text` width-folded: `text` itself when it holds no width form, else `scratch`
// filled with the folded text. A byte that starts no well-formed UTF-8 sequence is
// kept as it is.
std::string_view WidthFolded(std::string_view text, std::string& scratch);
std::string WidthFold(std::string_view text);

// Length of the text's ASCII prefix, read eight bytes at a time.
std::size_t AsciiPrefix(std::string_view text);

}  // namespace veskaro::text
