#pragma once
// Random access to a container's bytes, so that a large workbook is read sector by
// sector instead of being loaded whole.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace veskaro::automation::cfb {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies up to n bytes from offset into dst and returns how many were there.
    virtual std::size_t read(std::uint64_t offset, unsigned char* dst, std::size_t n) const = 0;
    // All the bytes, when they already lie in memory in one piece (then readers can
    // point into them instead of copying); empty otherwise.
    virtual std::span<const unsigned char> contiguous() const { return {}; }
};

// nullptr when the file cannot be opened.
std::shared_ptr<const ByteSource> openFileSource(const std::string& path);
std::shared_ptr<const ByteSource> memorySource(std::vector<unsigned char> bytes);
// The bytes are not copied: they must outlive the source.
std::shared_ptr<const ByteSource> viewSource(std::span<const unsigned char> bytes);
#ifndef _WIN32
// Takes over an open descriptor of a regular file of `size` bytes.
std::shared_ptr<const ByteSource> descriptorSource(int fd, std::uint64_t size);
#endif

}  // namespace veskaro::automation::cfb
