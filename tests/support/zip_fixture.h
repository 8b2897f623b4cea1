#pragma once
// Hand-made zip packages for the cases no spreadsheet writer produces: odd entry
// names, parts a reader must reject, headers that lie about sizes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veskaro::fixtures {

enum class ZipMethod { Stored, Deflated };

struct ZipEntry {
    std::string name;  // stored exactly as given: "xl\\workbook.xml" and "XL/Workbook.XML" stay so
    std::string bytes;
    std::optional<ZipMethod> method = std::nullopt;  // unset: the archive's method
    // Written into both headers in place of the true uncompressed size, so a small
    // part can claim to be huge.
    std::optional<std::uint32_t> declaredSize = std::nullopt;
};

// Entries are written in the given order. libzip refuses two entries with one
// name; the reason for any failure goes to `why` when given.
bool writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries,
              ZipMethod method = ZipMethod::Deflated, std::string* why = nullptr);

// Every entry in archive order, with its method; empty when the archive cannot be
// read or an entry is over 64 MiB (its declared size is not trusted for allocation).
std::optional<std::vector<ZipEntry>> readZip(const std::filesystem::path& path);

}  // namespace veskaro::fixtures
