#pragma once
// Walks a chain of sector numbers through an allocation table (the FAT or the mini
// FAT), refusing numbers outside the file and chains that come back on themselves.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "automation/book/read_error.h"

namespace veskaro::automation::cfb {

struct ChainWalk {
    std::span<const std::uint32_t> table;
    std::uint32_t start = 0;
    std::uint32_t sectorCount = 0;              // sectors that exist to be chained
    std::optional<std::uint64_t> wanted;        // sectors needed; unset = up to end of chain
    bool endMayComeEarly = false;               // an end-of-chain mark before `wanted` is no error
};

// Error offsets are byte offsets into the chained data, unitSize bytes per sector.
Result<std::vector<std::uint32_t>> followChain(const ChainWalk& walk, const std::string& part,
                                               std::uint32_t unitSize);

}  // namespace veskaro::automation::cfb
