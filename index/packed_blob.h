#pragma once
// Blobs as the index keeps them: the unpacked size as a varint, then LZ4. Sheet
// text packs to about a third and unpacks at several GB/s, so reading a chunk
// costs less than finding it.
#include <optional>
#include <string>
#include <string_view>

namespace veskaro::index {

// An unpacked blob larger than this is damage: the biggest a record gives is a chunk
// of one cell's text (4 MiB at most) or the shapes of a workbook (64 MiB at most).
inline constexpr std::size_t kMaxUnpacked = 128u << 20;

std::string Pack(std::string_view bytes);
// nullopt for anything but a whole blob that unpacks to its stated size.
std::optional<std::string> Unpack(std::string_view blob);

}  // namespace veskaro::index
