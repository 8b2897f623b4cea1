#pragma once
// A mutant is the original bytes with a few edits. Edits also tell which of the
// original's ranges they reach, so a judge can say whether a keyword's bytes, or the
// fields that frame them, were left alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mutation {

using Bytes = std::string;

struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the last byte
};

// Replaces `removed` bytes at `at` with `inserted`: a flip removes one byte and
// inserts one, a truncation removes the tail, a duplication only inserts.
struct Edit {
    std::size_t at = 0;
    std::size_t removed = 0;
    Bytes inserted;
};

// Edits must not overlap; they are applied from the last to the first so each one's
// offset means the original's offset.
Bytes applyEdits(const Bytes& original, std::vector<Edit> edits);

// Whether any edit changes a byte of `range` or inserts inside it. An insertion at a
// range's edge leaves the range's bytes whole.
bool touches(const std::vector<Edit>& edits, const Range& range);
bool touchesAny(const std::vector<Edit>& edits, const std::vector<Range>& ranges);

}  // namespace mutation
