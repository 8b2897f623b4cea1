/*
 * Turns bytes into a compressed blob that states its own size, and back: Pack writes the size
 * seven bits at a time with the LZ4 block after it, and Unpack refuses whatever does not give
 * exactly that size.
 */
#include "index/packed_blob.h"

#include <lz4.h>

#include <cstdint>

namespace veskaro::index {

std::string Pack(std::string_view bytes) {
    std::string out;
    std::uint64_t n = bytes.size();
    // 300 goes out as 0xAC 0x02: the low seven bits first, the top bit set while more follow.
    while (n >= 0x80) {
        out.push_back(static_cast<char>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<char>(n));
    const std::size_t head = out.size();
    const int bound = LZ4_compressBound(static_cast<int>(bytes.size()));
    out.resize(head + static_cast<std::size_t>(bound));
    const int packed = LZ4_compress_default(bytes.data(), out.data() + head, static_cast<int>(bytes.size()), bound);
    out.resize(head + static_cast<std::size_t>(packed > 0 ? packed : 0));
    return out;
}

std::optional<std::string> Unpack(std::string_view blob) {
    std::uint64_t n = 0;
    std::size_t at = 0;
    for (int shift = 0;; shift += 7) {
        if (at >= blob.size() || shift > 35) return std::nullopt;
        const auto b = static_cast<std::uint8_t>(blob[at++]);
        n |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) break;
    }
    // Checked before the allocation, so a damaged size cannot ask for more memory than the limit.
    if (n > kMaxUnpacked) return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    // LZ4 packs no bytes at all to a one-byte block, so one byte may follow a zero size.
    if (n == 0) return at == blob.size() || blob.size() - at <= 1 ? std::optional<std::string>(out) : std::nullopt;
    const int got = LZ4_decompress_safe(blob.data() + at, out.data(), static_cast<int>(blob.size() - at),
                                        static_cast<int>(n));
    if (got < 0 || static_cast<std::uint64_t>(got) != n) return std::nullopt;
    return out;
}

}  // namespace veskaro::index
