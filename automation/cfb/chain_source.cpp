#include "automation/cfb/chain_source.h"

#include <algorithm>

namespace veskaro::automation::cfb {
namespace {

class ChainSource final : public ByteSource {
public:
    ChainSource(std::shared_ptr<const ByteSource> file, std::vector<std::uint32_t> sectors, std::uint32_t shift,
                std::uint64_t size)
        : file_(std::move(file)), sectors_(std::move(sectors)), shift_(shift), size_(size) {}

    std::uint64_t size() const override { return size_; }

    // Sector by sector; a sector the file cuts short ends the read there.
    std::size_t read(std::uint64_t offset, unsigned char* dst, std::size_t n) const override {
        if (offset >= size_) return 0;
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
        const std::uint64_t sectorSize = 1ull << shift_;
        std::size_t have = 0;
        while (have < n) {
            const std::uint64_t at = offset + have;
            const std::uint64_t within = at & (sectorSize - 1);
            const std::uint32_t sector = sectors_[static_cast<std::size_t>(at >> shift_)];
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n - have, sectorSize - within));
            const std::size_t got = file_->read(((sector + 1ull) << shift_) + within, dst + have, want);
            have += got;
            if (got < want) break;
        }
        return have;
    }

private:
    std::shared_ptr<const ByteSource> file_;
    std::vector<std::uint32_t> sectors_;
    std::uint32_t shift_;
    std::uint64_t size_;
};

}  // namespace

std::shared_ptr<const ByteSource> chainSource(std::shared_ptr<const ByteSource> file, std::vector<std::uint32_t> sectors,
                                              std::uint32_t sectorShift, std::uint64_t size) {
    size = std::min<std::uint64_t>(size, static_cast<std::uint64_t>(sectors.size()) << sectorShift);
    return std::make_shared<ChainSource>(std::move(file), std::move(sectors), sectorShift, size);
}

}  // namespace veskaro::automation::cfb
