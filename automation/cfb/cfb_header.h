#pragma once
// The fixed 512-byte header at the start of a compound file.
#include <array>
#include <cstdint>
#include <span>

#include "automation/book/read_error.h"

namespace veskaro::automation::cfb {

inline constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::size_t kHeaderDifatCount = 109;
inline constexpr std::size_t kHeaderDifatOffset = 76;
inline constexpr std::uint32_t kMiniSectorSize = 64;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
inline constexpr std::size_t kDirEntrySize = 128;

inline constexpr std::array<unsigned char, 8> kCompoundMagic = {0xD0, 0xCF, 0x11, 0xE0,
                                                                0xA1, 0xB1, 0x1A, 0xE1};

struct Header {
    std::uint16_t majorVersion = 0;
    std::uint32_t sectorShift = 0;
    std::uint32_t sectorSize = 0;
    std::uint32_t fatSectorCount = 0;
    std::uint32_t firstDirSector = 0;
    std::uint32_t firstMiniFatSector = 0;
    std::uint32_t firstDifatSector = 0;
    std::array<std::uint32_t, kHeaderDifatCount> difat{};
};

Result<Header> parseHeader(std::span<const unsigned char> bytes);

}  // namespace veskaro::automation::cfb
