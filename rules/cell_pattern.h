#pragma once
// A keyword as a spreadsheet's Find reads it in cells: `*` stands for any run of
// characters (none too), `?` for exactly one character (one code point), and `~`
// makes the character after it stand for itself (`~*`, `~?`, `~~`; a `~` at the
// end is itself). Keyword and cell text are both folded first, width then letter
// case, so ＡＢＣ, ABC and ｱﾌﾞ, アブ find each other. A cell holds the keyword when
// some part of its text matches: `*` finds every cell that holds any text, and an
// empty keyword finds nothing.
//
// Shapes, notes and names are not cells: they keep exact containment (containment.h).
#include <string>
#include <string_view>
#include <vector>

#include "rules/containment.h"

namespace veskaro::rules {

// Folds cell texts for the cell test, reusing its buffers from one text to the next.
// ASCII text costs a scan for a high bit before the lower-casing it always had.
class CellFolder {
public:
    explicit CellFolder(const CaseFolder& folder) : folder_(folder) {}
    // The folded text, kept until the next call.
    const std::string& fold(std::string_view text) {
        folder_.lowerInto(widthFolded(text), out_);
        return out_;
    }

private:
    std::string_view widthFolded(std::string_view text);

    const CaseFolder& folder_;
    std::string width_, out_;
};

class CellPattern {
public:
    // The keyword folded as cell texts are, its wildcards and escapes still as typed:
    // keywords of one folded form are one pattern.
    static std::string Fold(std::string_view keyword, const CaseFolder& folder);

    // Compiles a keyword already folded.
    explicit CellPattern(std::string folded);

    const std::string& folded() const { return folded_; }
    bool findsNothing() const { return folded_.empty(); }
    // Whether a folded cell text holds the keyword. A keyword of no wildcard is a
    // plain substring test; otherwise each part between `*`s is looked for in turn,
    // leftmost first, from where the one before ended: no part is tried twice at a
    // place, so the cost stays within the text's length times the keyword's.
    bool matches(std::string_view foldedText) const {
        if (!wild_) return !plain_.empty() && foldedText.find(plain_) != std::string_view::npos;
        return matchesWild(foldedText);
    }

    // The literal texts a matching cell text must hold, each somewhere: the keyword
    // itself, or the non-empty parts between its wildcards. None for a keyword of
    // wildcards alone (and for the empty keyword, which finds nothing).
    std::vector<std::string> literalParts() const;

private:
    // Literal texts, each two of them with one `?` between (so "a??b" is a, "", b).
    struct Segment {
        std::vector<std::string> literals;
    };
    bool matchesWild(std::string_view text) const;

    std::string folded_;
    bool wild_ = false;
    std::string plain_;              // without wildcards: the keyword, escapes taken out
    std::vector<Segment> segments_;  // with wildcards: the parts between `*`s, none empty
};

}  // namespace veskaro::rules
