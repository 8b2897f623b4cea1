#pragma once
// Read-only access to the members of a zip package, with names compared the way
// OOXML packages need (ASCII case-insensitive, '\' taken as '/') and every read
// bounded, so a zip bomb ends as an error value.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/book/read_error.h"

struct zip;
struct zip_source;

namespace veskaro::automation::zip {

struct ZipLimits {
    std::uint64_t maxEntries = 250'000;
    // Deflate cannot exceed about 1032:1; real sheet XML stays far below 200:1.
    std::uint64_t maxRatio = 250;
    // Below this a high ratio is harmless and common (tiny repetitive parts).
    std::uint64_t ratioFloor = 8u << 20;
    // All reads of one package together inflate at most this much, or maxRatio times
    // the package's size if that is more: many sheets related to one small but
    // highly compressed part would otherwise add up without end.
    std::uint64_t totalFloor = 1ull << 30;
    // Members up to this size are inflated in one piece (with libdeflate, about twice
    // as fast as streaming through zlib); larger ones (the sheets of the biggest
    // workbooks) stream, so each reading thread holds at most this much plus its input.
    std::uint64_t wholeMember = 16u << 20;
};

struct Entry {
    std::uint64_t index = 0;
    std::string name;  // as stored
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    // Whether the member is plain deflate (not encrypted) with a known CRC, so it can
    // be inflated in one piece.
    bool deflated = false;
    std::uint32_t crc = 0;
};

class ZipArchive {
public:
    static Result<ZipArchive> openFile(const std::string& path, ZipLimits limits = {});
    // A file already open, `size` bytes long; the archive owns it from here on,
    // whatever the outcome.
    static Result<ZipArchive> openStream(std::FILE* file, std::uint64_t size, ZipLimits limits = {});
    // A whole file read into memory, which the archive keeps.
    static Result<ZipArchive> openOwned(std::unique_ptr<char[]> bytes, std::size_t size, ZipLimits limits = {});
    // The bytes must outlive the archive.
    static Result<ZipArchive> openBytes(const void* data, std::size_t size, ZipLimits limits = {});

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    // `partName` is a package part name ("xl/workbook.xml", with or without '/').
    const Entry* find(std::string_view partName) const;
    const std::vector<Entry>& entries() const { return entries_; }

    // Streams the inflated member to `sink` in chunks, a member of up to a few MiB in
    // one (one read at a time per archive: the chunk buffer is shared, and per thread
    // for whole members); `sink` returns false to stop
    // early (not an error). More than `maxBytes` inflated bytes is an error.
    Result<void> read(const Entry& entry, std::uint64_t maxBytes,
                      const std::function<bool(std::string_view)>& sink) const;
    Result<std::string> readAll(const Entry& entry, std::uint64_t maxBytes) const;

    // libzip converts every member's DOS time with mktime(), and with TZ unset glibc
    // looks at /etc/localtime's status on each call: thousands of system calls per
    // folder. Naming the same zone in TZ, once at start-up, spares them.
    static void settleTimeZone();

    // The normal form of a part name used for lookups.
    static std::string normalise(std::string_view name);

private:
    ZipArchive() = default;
    // Takes the source whatever the outcome.
    static Result<ZipArchive> openSource(zip_source* source, ZipLimits limits, std::uint64_t size);
    static Result<ZipArchive> adopt(::zip* archive, ZipLimits limits, std::uint64_t archiveSize);
    Result<void> checkBomb(const Entry& entry) const;
    // Inflates a small deflated member in one piece; false when it must be streamed
    // instead (the streamed read then reports whatever is wrong with it).
    bool readWhole(const Entry& entry, const std::function<bool(std::string_view)>& sink) const;
    std::uint64_t compressedBound(const Entry& entry) const;

    struct Closer {
        void operator()(::zip* z) const;
    };
    // Declared before zip_ so that libzip lets go of the bytes before they go.
    std::unique_ptr<char[]> owned_;
    std::unique_ptr<::zip, Closer> zip_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> byName_;
    ZipLimits limits_;
    std::uint64_t archiveSize_ = 0;
    std::uint64_t totalBudget_ = 0;
    mutable std::uint64_t inflatedTotal_ = 0;
    mutable std::unique_ptr<char[]> buffer_;
};

}  // namespace veskaro::automation::zip
