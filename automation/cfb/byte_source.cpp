#include "automation/cfb/byte_source.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#ifndef _WIN32
#include <cerrno>
#include <unistd.h>
#endif

namespace veskaro::automation::cfb {
namespace {

std::size_t copyOut(std::span<const unsigned char> bytes, std::uint64_t offset, unsigned char* dst, std::size_t n) {
    if (offset >= bytes.size()) return 0;
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes.size() - offset));
    std::memcpy(dst, bytes.data() + offset, count);
    return count;
}

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read(std::uint64_t offset, unsigned char* dst, std::size_t n) const override {
        return copyOut(bytes_, offset, dst, n);
    }
    std::span<const unsigned char> contiguous() const override { return bytes_; }

private:
    std::vector<unsigned char> bytes_;
};

class ViewSource final : public ByteSource {
public:
    explicit ViewSource(std::span<const unsigned char> bytes) : bytes_(bytes) {}

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read(std::uint64_t offset, unsigned char* dst, std::size_t n) const override {
        return copyOut(bytes_, offset, dst, n);
    }
    std::span<const unsigned char> contiguous() const override { return bytes_; }

private:
    std::span<const unsigned char> bytes_;
};

// One stream shared by const readers, hence the lock around seek + read.
class FileSource final : public ByteSource {
public:
    FileSource(std::ifstream in, std::uint64_t size) : in_(std::move(in)), size_(size) {}

    std::uint64_t size() const override { return size_; }

    std::size_t read(std::uint64_t offset, unsigned char* dst, std::size_t n) const override {
        if (offset >= size_) return 0;
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
        std::lock_guard<std::mutex> lock(mutex_);
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(std::max<std::streamsize>(in_.gcount(), 0));
    }

private:
    mutable std::mutex mutex_;
    mutable std::ifstream in_;
    std::uint64_t size_;
};

#ifndef _WIN32
// pread keeps no file position, so const readers need no lock.
class DescriptorSource final : public ByteSource {
public:
    DescriptorSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~DescriptorSource() override { ::close(fd_); }
    DescriptorSource(const DescriptorSource&) = delete;
    DescriptorSource& operator=(const DescriptorSource&) = delete;

    std::uint64_t size() const override { return size_; }

    std::size_t read(std::uint64_t offset, unsigned char* dst, std::size_t n) const override {
        if (offset >= size_) return 0;
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
        std::size_t have = 0;
        while (have < n) {
            const ssize_t got = ::pread(fd_, dst + have, n - have, static_cast<off_t>(offset + have));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            have += static_cast<std::size_t>(got);
        }
        return have;
    }

private:
    int fd_;
    std::uint64_t size_;
};
#endif

}  // namespace

#ifndef _WIN32
std::shared_ptr<const ByteSource> descriptorSource(int fd, std::uint64_t size) {
    return std::make_shared<DescriptorSource>(fd, size);
}
#endif

std::shared_ptr<const ByteSource> openFileSource(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return nullptr;  // opens, but reports a bogus size
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0) return nullptr;
    in.seekg(0);
    return std::make_shared<FileSource>(std::move(in), static_cast<std::uint64_t>(end));
}

std::shared_ptr<const ByteSource> memorySource(std::vector<unsigned char> bytes) {
    return std::make_shared<MemorySource>(std::move(bytes));
}

std::shared_ptr<const ByteSource> viewSource(std::span<const unsigned char> bytes) {
    return std::make_shared<ViewSource>(bytes);
}

}  // namespace veskaro::automation::cfb
