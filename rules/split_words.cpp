/*
 * Splits typed text into words or into lines. SplitWords moves one index through the text and
 * passes it by reference to its helpers, which start reading there and leave it just past what
 * they consumed. A plain item ends at the delimiter or at a byte of 32 or below; double quotes
 * keep such bytes inside an item. SplitLines cuts at line breaks alone and gives quotes no
 * meaning.
 */
#include "rules/split_words.h"

#include <stdexcept>

namespace veskaro::rules {

namespace {

constexpr char kQuote = '"';

// A NUL ends the text, as it would end the character buffer the rule was made for;
// without this a NUL could never be consumed and the parse would not end.
std::string_view untilNul(std::string_view text) {
    const auto nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

bool isSeparatorCode(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

void skipSeparators(std::string_view text, std::size_t& i) {
    while (i < text.size() && isSeparatorCode(text[i])) ++i;
}

std::string readQuoted(std::string_view text, std::size_t& i) {
    std::string item;
    ++i;  // opening quote
    while (i < text.size()) {
        if (text[i] == kQuote) {
            // A doubled quote is one quote of the item, so "a""b" gives a"b; a single one ends it.
            if (i + 1 < text.size() && text[i + 1] == kQuote) {
                item += kQuote;
                i += 2;
                continue;
            }
            ++i;  // closing quote
            return item;
        }
        item += text[i++];
    }
    return item;  // unterminated: runs to the end
}

std::string readPlain(std::string_view text, std::size_t& i, char delimiter) {
    // The item may be empty: when the text stands at a delimiter nothing is consumed here, and
    // SplitWords steps over the delimiter itself.
    const std::size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) > 32 && text[i] != delimiter) ++i;
    return std::string(text.substr(start, i - start));
}

}  // namespace

void SplitWords(char delimiter, std::string_view text, std::vector<std::string>* list) {
    if (list == nullptr) throw std::logic_error("アサートの失敗");
    list->clear();
    text = untilNul(text);
    std::size_t i = 0;
    skipSeparators(text, i);
    while (i < text.size()) {
        list->push_back(text[i] == kQuote ? readQuoted(text, i) : readPlain(text, i, delimiter));
        skipSeparators(text, i);
        // A space delimiter does not get here, as skipSeparators has already passed it, so runs of
        // spaces make no empty items. With a comma, "a,,b" gives "a", "" and "b".
        if (i < text.size() && text[i] == delimiter) {
            // Read before i moves on. A delimiter as the very last byte adds an empty item: "a,"
            // gives "a" and "".
            const bool last = (i + 1 == text.size());
            ++i;
            skipSeparators(text, i);
            if (last) list->emplace_back();
        }
    }
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one break; without this step the LF would add an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last break is a line only if there is some: "a\n" gives one line, "a\n\n"
    // two.
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

}  // namespace veskaro::rules
