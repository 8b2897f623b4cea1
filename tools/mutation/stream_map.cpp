/*
 * Locates encoded keywords in a part and finds the record that covers an offset.
 */
#include "stream_map.h"

#include <algorithm>

namespace mutation {

std::vector<Range> findAll(const Bytes& bytes, const std::vector<Bytes>& encodings) {
    std::vector<Range> found;
    for (const Bytes& e : encodings) {
        if (e.empty()) continue;
        // Moving on by one byte also catches overlaps: "aa" in "aaa" gives 0-2 and 1-3.
        for (std::size_t at = bytes.find(e); at != Bytes::npos; at = bytes.find(e, at + 1))
            found.push_back({at, at + e.size()});
    }
    return found;
}

const Record* recordAt(const std::vector<Record>& records, std::size_t offset) {
    // Needs records sorted by offset; the one before the first later start is the only candidate.
    auto it = std::upper_bound(records.begin(), records.end(), offset,
                               [](std::size_t o, const Record& r) { return o < r.offset; });
    if (it == records.begin()) return nullptr;
    --it;
    return offset < it->end() ? &*it : nullptr;
}

}  // namespace mutation
