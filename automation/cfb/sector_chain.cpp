#include "automation/cfb/sector_chain.h"

#include <algorithm>
#include <utility>

#include "automation/cfb/cfb_header.h"

namespace veskaro::automation::cfb {
namespace {

std::string badSectorText(std::uint32_t sector, std::uint32_t sectorCount) {
    if (sector == kFreeSector) return "a chained sector, not a free one";
    if (sector > kMaxRegularSector) return "a regular sector number";
    return "a sector below " + std::to_string(sectorCount) + ", not " + std::to_string(sector);
}

// Index of the first sector that already came earlier in the chain. Sorting keeps
// the cost in step with the chain, not with the file, since streams are read often.
std::optional<std::size_t> firstRepeat(const std::vector<std::uint32_t>& chain) {
    std::vector<std::pair<std::uint32_t, std::size_t>> byValue;
    byValue.reserve(chain.size());
    for (std::size_t i = 0; i < chain.size(); ++i) byValue.emplace_back(chain[i], i);
    std::sort(byValue.begin(), byValue.end());
    std::optional<std::size_t> first;
    for (std::size_t i = 1; i < byValue.size(); ++i)
        if (byValue[i].first == byValue[i - 1].first && (!first || byValue[i].second < *first))
            first = byValue[i].second;
    return first;
}

}  // namespace

Result<std::vector<std::uint32_t>> followChain(const ChainWalk& walk, const std::string& part,
                                               std::uint32_t unitSize) {
    std::vector<std::uint32_t> chain;
    const std::uint64_t wanted = walk.wanted.value_or(UINT64_MAX);
    // One more step than there are sectors can only be a loop, which firstRepeat reports.
    const std::uint64_t cap = std::min<std::uint64_t>(wanted, std::uint64_t{walk.sectorCount} + 1);
    // A chain that may cover much of the file (a large stream's declared size) is
    // checked for loops as it goes, one bit per sector: a loop then ends the walk at
    // once instead of after as many steps as the file has sectors, each sorted after.
    std::vector<bool> visited;
    if (cap * 64 >= walk.sectorCount) visited.assign(walk.sectorCount, false);
    chain.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(cap, 1u << 20)));
    std::uint32_t sector = walk.start;
    while (chain.size() < cap) {
        const std::uint64_t here = static_cast<std::uint64_t>(chain.size()) * unitSize;
        if (sector == kEndOfChain) {
            if (!walk.wanted || walk.endMayComeEarly) break;
            return readError(part, here, std::to_string(wanted) + " sectors before the end of chain");
        }
        if (sector >= walk.sectorCount) return readError(part, here, badSectorText(sector, walk.sectorCount));
        if (!visited.empty()) {
            if (visited[sector]) return readError(part, here, "a sector chain without a loop");
            visited[sector] = true;
        }
        chain.push_back(sector);
        if (chain.size() == cap) break;
        if (sector >= walk.table.size())
            return readError(part, here, "a sector covered by the allocation table");
        sector = walk.table[sector];
    }
    if (visited.empty())
        if (auto repeat = firstRepeat(chain))
            return readError(part, *repeat * std::uint64_t{unitSize}, "a sector chain without a loop");
    return chain;
}

}  // namespace veskaro::automation::cfb
