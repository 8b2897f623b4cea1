#include "worker/hit_place.h"

#include <algorithm>

namespace veskaro::worker {

std::string_view CutToCodePoints(std::string_view text, std::size_t limit) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes belong to the code point before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen++ == limit) return text.substr(0, i);
    }
    return text;
}

std::string PlainAddress(const automation::Range& range) {
    std::string address = range.Address();
    std::erase(address, '$');
    return address;
}

}  // namespace veskaro::worker
