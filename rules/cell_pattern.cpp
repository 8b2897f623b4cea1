#include "rules/cell_pattern.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <utility>

#include "text/width_fold.h"

namespace veskaro::rules {

namespace {

constexpr auto npos = std::string_view::npos;

// Past the character at `at`; a byte that starts no well-formed sequence counts as
// one, as lower-casing keeps it.
std::size_t nextCharacter(std::string_view text, std::size_t at) {
    if (static_cast<unsigned char>(text[at]) < 0x80) return at + 1;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // Offsets past INT32_MAX cannot be read by ICU's macros: such text steps bytewise.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return at + 1;
    auto i = static_cast<std::int32_t>(at);
    UChar32 cp;
    U8_NEXT(bytes, i, static_cast<std::int32_t>(text.size()), cp);
    (void)cp;
    return static_cast<std::size_t>(i);
}

// Where the segment ends when it starts at `at`, or npos when it does not match there.
std::size_t matchAt(std::string_view text, std::size_t at, const std::vector<std::string>& literals) {
    for (std::size_t k = 0; k < literals.size(); ++k) {
        if (k > 0) {
            if (at >= text.size()) return npos;
            at = nextCharacter(text, at);
        }
        const std::string& literal = literals[k];
        if (text.compare(at, literal.size(), literal) != 0) return npos;
        at += literal.size();
    }
    return at;
}

// Where the leftmost match of the segment from `from` on ends, or npos. A segment
// matches the same count of characters wherever it starts, so the leftmost match
// also ends first and leaves the most text to the segments after it.
std::size_t findSegment(std::string_view text, std::size_t from, const std::vector<std::string>& literals) {
    const std::string& head = literals.front();
    if (literals.size() == 1) {
        const std::size_t at = text.find(head, from);
        return at == npos ? npos : at + head.size();
    }
    for (std::size_t at = from; at < text.size(); at = nextCharacter(text, at)) {
        if (!head.empty() && (at = text.find(head, at)) == npos) return npos;
        if (const std::size_t end = matchAt(text, at, literals); end != npos) return end;
    }
    // Only a segment beginning with a literal can match at the very end, and then
    // only if it is all literal: handled above.
    return npos;
}

}  // namespace

std::string_view CellFolder::widthFolded(std::string_view text) { return text::WidthFolded(text, width_); }

std::string CellPattern::Fold(std::string_view keyword, const CaseFolder& folder) {
    std::string scratch;
    return folder.lower(text::WidthFolded(keyword, scratch));
}

CellPattern::CellPattern(std::string folded) : folded_(std::move(folded)) {
    std::vector<Segment> segments(1);
    std::string literal;  // of the segment being read
    const auto closeLiteral = [&] { segments.back().literals.push_back(std::exchange(literal, {})); };
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        const char c = folded_[i];
        if (c == '~' && i + 1 < folded_.size()) {
            // The byte after stands for itself; the rest of its character has no
            // byte below 0x80, so it never reads as a wildcard either.
            literal += folded_[++i];
        } else if (c == '*') {
            wild_ = true;
            closeLiteral();
            segments.emplace_back();
        } else if (c == '?') {
            wild_ = true;
            closeLiteral();
        } else {
            literal += c;
        }
    }
    closeLiteral();
    if (!wild_) {
        plain_ = std::move(segments.front().literals.front());
        return;
    }
    for (auto& s : segments)
        if (s.literals.size() > 1 || !s.literals.front().empty()) segments_.push_back(std::move(s));
}

bool CellPattern::matchesWild(std::string_view text) const {
    // `*` alone still wants a character: an empty cell holds nothing to find.
    if (text.empty()) return false;
    std::size_t at = 0;
    for (const auto& segment : segments_) {
        at = findSegment(text, at, segment.literals);
        if (at == npos) return false;
    }
    return true;
}

std::vector<std::string> CellPattern::literalParts() const {
    std::vector<std::string> parts;
    if (!wild_) {
        if (!plain_.empty()) parts.push_back(plain_);
        return parts;
    }
    for (const Segment& segment : segments_)
        for (const std::string& literal : segment.literals)
            if (!literal.empty()) parts.push_back(literal);
    return parts;
}

}  // namespace veskaro::rules
