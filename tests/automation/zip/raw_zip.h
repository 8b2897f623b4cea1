#pragma once
// Zip packages written byte by byte, for the members no zip library writes on
// request: a wrong CRC, an unknown method, the encryption flag, sizes that lie,
// sizes past 4 GiB. Every header field can be set on its own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro::fixtures::rawzip {

inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kDeflated = 8;
inline constexpr std::uint16_t kEncryptedFlag = 0x0001;

struct RawEntry {
    std::string name;
    std::string data;  // the member's bytes as stored (compressed when method says so)
    std::uint16_t method = kStored;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;  // as declared; sizes past 0xFFFFFFFE get a zip64 field
    std::uint64_t size = 0;            // as declared
};

// Members whose headers tell the truth; tests then change one field.
RawEntry stored(std::string name, std::string_view bytes);
RawEntry deflated(std::string name, std::string_view bytes);
// `count` copies of `byte`, deflated without ever holding them all in memory:
// a bomb of many MB stays a few KB.
RawEntry deflatedRepeat(std::string name, char byte, std::uint64_t count);
// `head`, then `count` copies of `byte`, then `tail`, deflated as one member.
RawEntry deflatedFill(std::string name, std::string_view head, char byte, std::uint64_t count, std::string_view tail);

// The whole archive: local headers with data, central directory, end record.
std::string archive(const std::vector<RawEntry>& entries);

std::uint32_t crc32Of(std::string_view bytes);

}  // namespace veskaro::fixtures::rawzip
