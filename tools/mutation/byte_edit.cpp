/*
 * Builds a mutant from edits given in the original's offsets, and tests whether such edits reach
 * given ranges.
 */
#include "byte_edit.h"

#include <algorithm>

namespace mutation {

Bytes applyEdits(const Bytes& original, std::vector<Edit> edits) {
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
    Bytes out = original;
    for (const Edit& e : edits) {
        // Clamping makes an edit beyond the end append, and a removal that is too long stop at the
        // end.
        const std::size_t at = std::min(e.at, out.size());
        out.replace(at, std::min(e.removed, out.size() - at), e.inserted);
    }
    return out;
}

bool touches(const std::vector<Edit>& edits, const Range& range) {
    for (const Edit& e : edits) {
        // Ranges are half-open: for 10 to 20, an insertion at 11 touches, but one at 10 or 20 does
        // not.
        if (e.removed > 0) {
            if (e.at < range.end && e.at + e.removed > range.begin) return true;
        } else if (e.at > range.begin && e.at < range.end) {
            return true;
        }
    }
    return false;
}

bool touchesAny(const std::vector<Edit>& edits, const std::vector<Range>& ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) { return touches(edits, r); });
}

}  // namespace mutation
