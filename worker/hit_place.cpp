/*
 * Erases every dollar sign from a range's address, so "$A$1:$C$3" gives "A1:C3".
 */
#include "worker/hit_place.h"

#include <algorithm>

namespace veskaro::worker {

std::string PlainAddress(const automation::Range& range) {
    std::string address = range.Address();
    std::erase(address, '$');
    return address;
}

}  // namespace veskaro::worker
