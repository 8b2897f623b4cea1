/*
 * Picks search words out of expected cell texts and turns them into the byte patterns to look for
 * in a file. cellTextFacts reads the texts per file, keywordCandidates ranks their words, and
 * keywordEncodings gives the bytes of a chosen word. Words are handled as code points in between,
 * so that lengths and cuts never split a character; utf8FromUtf16 brings UTF-16 text into the same
 * UTF-8 form.
 */
#include "keywords.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace mutation {

namespace {

// The lead byte gives the number of continuation bytes, and the mask 0x3F >> extra keeps its
// payload bits, such as 0x1F for a two-byte sequence. A sequence cut off by the end of the string
// yields the bits read so far.
std::u32string codePoints(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = extra ? (c & (0x3F >> extra)) : c;
        for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out += cp;
        i += 1 + extra;
    }
    return out;
}

std::string utf8(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool breaksWord(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'"' || c == U'\u3000' || c == U'\u00A0';
}

}  // namespace

// A file that can't be opened gives an empty map. Lines with fewer than three fields, or with
// nothing after the second tab, are skipped, and columns after the third are ignored.
std::map<std::string, std::vector<std::string>> cellTextFacts(const std::string& expectedTsv) {
    std::map<std::string, std::vector<std::string>> facts;
    std::ifstream in(expectedTsv);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, kind, value;
        if (std::getline(fields, file, '\t') && std::getline(fields, kind, '\t') && std::getline(fields, value, '\t') &&
            kind == "cell_text")
            facts[file].push_back(value);
    }
    return facts;
}

std::vector<std::string> keywordCandidates(const std::vector<std::string>& texts) {
    std::vector<std::u32string> words;
    std::set<std::u32string> seen;
    for (const std::string& text : texts) {
        std::u32string word;
        // The added space closes the last word, which would otherwise be lost.
        for (char32_t c : codePoints(text) + U' ') {
            if (!breaksWord(c)) { word += c; continue; }
            // Duplicates are judged after the cut to 24, so words that differ only later count
            // once. Words under four characters are dropped.
            if (word.size() >= 4 && seen.insert(word.substr(0, 24)).second) words.push_back(word.substr(0, 24));
            word.clear();
        }
    }
    // Longest first; the stable sort keeps equal lengths in order of appearance. "total revenue
    // tax" gives "revenue", "total".
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::vector<std::string> out;
    for (const auto& w : words) out.push_back(utf8(w));
    return out;
}

std::string utf8FromUtf16(const std::u16string& text) {
    std::u32string cps;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // Joins a surrogate pair: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone
        // surrogate becomes U+FFFD below.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cps += static_cast<char32_t>(0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            cps += (u >= 0xD800 && u < 0xE000) ? U'\uFFFD' : static_cast<char32_t>(u);
        }
    }
    return utf8(cps);
}

// The first pattern is always UTF-16LE. The 8-bit one is added only on request and when every code
// point is at most 0xFF, since its bytes keep just the low eight bits.
std::vector<Bytes> keywordEncodings(const std::string& keyword, bool eightBitToo) {
    Bytes wide, narrow;
    bool fits = true;
    for (char32_t cp : codePoints(keyword)) {
        if (cp > 0xFFFF) {
            const char32_t v = cp - 0x10000;
            const char16_t hi = static_cast<char16_t>(0xD800 + (v >> 10)), lo = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            for (char16_t u : {hi, lo}) { wide += static_cast<char>(u & 0xFF); wide += static_cast<char>(u >> 8); }
        } else {
            wide += static_cast<char>(cp & 0xFF);
            wide += static_cast<char>(cp >> 8);
        }
        if (cp > 0xFF) fits = false;
        narrow += static_cast<char>(cp & 0xFF);
    }
    std::vector<Bytes> out{wide};
    if (eightBitToo && fits) out.push_back(narrow);
    return out;
}

}  // namespace mutation
