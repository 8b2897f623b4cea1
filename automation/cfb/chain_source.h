#pragma once
// A regular stream of a compound file read in place through its sector chain: four
// bytes per sector held, so a stream of any size costs no memory in step with it.
#include <cstdint>
#include <memory>
#include <vector>

#include "automation/cfb/byte_source.h"

namespace veskaro::automation::cfb {

// `size` bytes laid out in `sectors` of the file, each (1 << sectorShift) bytes,
// after the file's header sector.
std::shared_ptr<const ByteSource> chainSource(std::shared_ptr<const ByteSource> file, std::vector<std::uint32_t> sectors,
                                              std::uint32_t sectorShift, std::uint64_t size);

}  // namespace veskaro::automation::cfb
