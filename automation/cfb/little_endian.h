/*
 * Builds numbers from single bytes, so neither the host's byte order nor the pointer's alignment
 * matters; the caller vouches for 2, 4 or 8 readable bytes.
 */
#pragma once
// Compound files store every number little-endian whatever the host does.
#include <cstdint>

namespace veskaro::automation::cfb {

inline std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t le32(const unsigned char* p) {
    // Widening before the shift keeps p[3] << 24 out of the sign bit of int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t le64(const unsigned char* p) {
    return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

}  // namespace veskaro::automation::cfb
