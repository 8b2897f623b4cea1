#include "automation/cfb/compound_file.h"

#include <algorithm>
#include <array>

#include "automation/cfb/cfb_header.h"
#include "automation/cfb/chain_source.h"
#include "automation/cfb/little_endian.h"
#include "automation/cfb/sector_chain.h"

namespace veskaro::automation::cfb {
namespace {

// Sectors that start inside the file; a last sector cut short by the writer still counts.
std::uint32_t countSectors(std::uint64_t fileSize, std::uint32_t sectorShift) {
    const std::uint64_t sectorSize = 1ull << sectorShift;
    if (fileSize <= sectorSize) return 0;
    const std::uint64_t count = (fileSize - 1) >> sectorShift;  // the header takes one sector slot
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kMaxRegularSector + 1ull));
}

std::uint64_t ceilDiv(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); }

bool equalsAsciiCaseless(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

Result<CompoundFile> CompoundFile::openFile(const std::string& path) {
    auto source = openFileSource(path);
    if (!source) return readError("file", 0, "a readable file");
    return open(std::move(source));
}

Result<CompoundFile> CompoundFile::openBytes(std::vector<unsigned char> bytes) {
    return open(memorySource(std::move(bytes)));
}

Result<CompoundFile> CompoundFile::open(std::shared_ptr<const ByteSource> source) {
    CompoundFile file;
    file.source_ = std::move(source);
    if (auto loaded = file.load(); !loaded) return loaded.error();
    return file;
}

std::uint64_t CompoundFile::sectorOffset(std::uint32_t sector) const {
    return (static_cast<std::uint64_t>(sector) + 1) << sectorShift_;
}

Result<void> CompoundFile::load() {
    std::array<unsigned char, kHeaderSize> head{};
    const std::size_t got = source_->read(0, head.data(), head.size());
    auto header = parseHeader(std::span<const unsigned char>(head.data(), got));
    if (!header) return header.error();
    version3_ = header->majorVersion == 3;
    sectorShift_ = header->sectorShift;
    sectorSize_ = header->sectorSize;
    sectorCount_ = countSectors(source_->size(), sectorShift_);
    if (auto fat = loadFat(header.value()); !fat) return fat;
    if (auto dir = loadDirectory(header->firstDirSector); !dir) return dir;
    miniError_ = loadMiniStream(header->firstMiniFatSector);
    return {};
}

// FAT sector numbers come first from the header, then from the DIFAT sector chain.
Result<void> CompoundFile::loadFat(const Header& header) {
    if (header.fatSectorCount > sectorCount_)
        return readError("header", 44, "at most " + std::to_string(sectorCount_) + " FAT sectors");
    // Each FAT sector maps sectorSize/4 sectors, so a file of this size needs no more
    // than this many. Writers that cut a file short leave more listed, but those map
    // only sectors past its end, which no chain may use: they are not read, so a
    // sparse or hostile file cannot make the table outgrow its real sectors.
    const auto count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(header.fatSectorCount, ceilDiv(sectorCount_, sectorSize_ / 4)));
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(count);
    // A sector listed twice maps two parts of the table onto the same bytes: within the
    // bound above, repeats are what is left to a file to blow the table up with.
    std::vector<bool> listed(sectorCount_, false);
    auto take = [&](std::uint32_t sector, std::uint64_t at) -> Result<void> {
        if (sector >= sectorCount_) return readError("DIFAT", at, "a FAT sector inside the file");
        if (listed[sector]) return readError("DIFAT", at, "a FAT sector listed once");
        listed[sector] = true;
        fatSectors.push_back(sector);
        return {};
    };
    for (std::size_t i = 0; i < kHeaderDifatCount && fatSectors.size() < count; ++i)
        if (auto ok = take(header.difat[i], kHeaderDifatOffset + 4 * i); !ok) return ok;

    const std::uint32_t perDifat = sectorSize_ / 4 - 1;  // the last slot links to the next DIFAT sector
    std::vector<bool> seen(sectorCount_, false);
    std::vector<unsigned char> buf(sectorSize_);
    std::uint32_t next = header.firstDifatSector;
    std::uint64_t linkAt = 68;
    while (fatSectors.size() < count) {
        if (next >= sectorCount_) return readError("DIFAT", linkAt, "a DIFAT sector inside the file");
        if (seen[next]) return readError("DIFAT", linkAt, "a DIFAT chain without a loop");
        seen[next] = true;
        buf = readChain({next}, 0xFF);
        for (std::uint32_t j = 0; j < perDifat && fatSectors.size() < count; ++j)
            if (auto ok = take(le32(&buf[4 * j]), sectorOffset(next) + 4 * j); !ok) return ok;
        linkAt = sectorOffset(next) + sectorSize_ - 4;
        next = le32(&buf[sectorSize_ - 4]);
    }
    const std::vector<unsigned char> bytes = readChain(fatSectors, 0xFF);
    fat_.resize(bytes.size() / 4);
    for (std::size_t i = 0; i < fat_.size(); ++i) fat_[i] = le32(&bytes[4 * i]);
    return {};
}

Result<void> CompoundFile::loadDirectory(std::uint32_t firstSector) {
    auto chain = followChain({fat_, firstSector, sectorCount_, std::nullopt}, "directory", sectorSize_);
    if (!chain) return chain.error();
    if (chain->empty()) return readError("header", 48, "a directory sector");
    entries_ = parseDirectory(readChain(chain.value(), 0), version3_);
    return checkTree(entries_);
}

std::optional<ReadError> CompoundFile::loadMiniStream(std::uint32_t firstMiniFatSector) {
    const DirEntry& root = entries_[0];
    if (root.size == 0) return std::nullopt;
    if (root.size > source_->size())
        return readError("mini stream", 0, "a mini stream no larger than the file");
    auto rootChain = followChain({fat_, root.start, sectorCount_, ceilDiv(root.size, sectorSize_), true},
                                 "mini stream", sectorSize_);
    if (!rootChain) return rootChain.error();
    miniStreamSectors_ = std::move(rootChain.value());
    if (firstMiniFatSector == kEndOfChain || firstMiniFatSector == kFreeSector) return std::nullopt;
    auto chain = followChain({fat_, firstMiniFatSector, sectorCount_, std::nullopt}, "mini FAT", sectorSize_);
    if (!chain) return chain.error();
    const std::vector<unsigned char> bytes = readChain(chain.value(), 0xFF);
    miniFat_.resize(bytes.size() / 4);
    for (std::size_t i = 0; i < miniFat_.size(); ++i) miniFat_[i] = le32(&bytes[4 * i]);
    return std::nullopt;
}

// Used for tables and the directory, where a sector cut short by the end of the
// file reads as free slots (fill 0xFF) or unused entries (fill 0) rather than failing.
std::vector<unsigned char> CompoundFile::readChain(const std::vector<std::uint32_t>& chain,
                                                   unsigned char fill) const {
    std::vector<unsigned char> bytes(chain.size() * static_cast<std::size_t>(sectorSize_));
    for (std::size_t i = 0; i < chain.size(); ++i) {
        unsigned char* dst = bytes.data() + i * sectorSize_;
        const std::size_t got = source_->read(sectorOffset(chain[i]), dst, sectorSize_);
        std::fill(dst + got, dst + sectorSize_, fill);
    }
    return bytes;
}

std::vector<std::uint32_t> CompoundFile::children(std::uint32_t storageId) const {
    return childIds(entries_, storageId);
}

const DirEntry* CompoundFile::findRootStream(std::string_view name) const {
    for (std::uint32_t id : childIds(entries_, 0)) {
        const DirEntry& e = entries_[id];
        if (e.type == kStreamEntry && equalsAsciiCaseless(e.name, name)) return &e;
    }
    return nullptr;
}

Result<std::vector<unsigned char>> CompoundFile::readStream(const DirEntry& entry,
                                                            std::size_t maxBytes) const {
    if (entry.type != kStreamEntry && entry.type != kRootEntry)
        return readError(entry.name, 0, "a stream entry");
    if (entry.size > maxBytes)
        return readError(entry.name, 0, "a stream of at most " + std::to_string(maxBytes) +
                                            " bytes, not " + std::to_string(entry.size));
    if (entry.size > source_->size())
        return readError(entry.name, 0, "a stream size within the file's " +
                                            std::to_string(source_->size()) + " bytes");
    if (entry.size == 0) return std::vector<unsigned char>{};
    if (entry.type == kStreamEntry && entry.size < kMiniStreamCutoff) return readMini(entry);
    return readRegular(entry);
}

Result<std::shared_ptr<const ByteSource>> CompoundFile::openStream(const DirEntry& entry) const {
    if (entry.type != kStreamEntry || entry.size < kMiniStreamCutoff || entry.size > source_->size()) {
        auto whole = readStream(entry, kMiniStreamCutoff);
        if (!whole) return whole.error();
        return memorySource(std::move(whole.value()));
    }
    auto chain = followChain({fat_, entry.start, sectorCount_, ceilDiv(entry.size, sectorSize_), true},
                             entry.name, sectorSize_);
    if (!chain) return chain.error();
    return chainSource(source_, std::move(chain.value()), sectorShift_, entry.size);
}

// Some writers overstate a stream's size in its directory entry; a chain that ends
// properly before that size gives the shorter stream, as the data is all there is.
Result<std::vector<unsigned char>> CompoundFile::readRegular(const DirEntry& entry) const {
    auto chain = followChain({fat_, entry.start, sectorCount_, ceilDiv(entry.size, sectorSize_), true},
                             entry.name, sectorSize_);
    if (!chain) return chain.error();
    std::vector<unsigned char> data(static_cast<std::size_t>(
        std::min<std::uint64_t>(entry.size, std::uint64_t{chain->size()} * sectorSize_)));
    for (std::size_t i = 0; i < chain->size(); ++i) {
        const std::size_t at = i * sectorSize_;
        const std::size_t want = std::min<std::size_t>(sectorSize_, data.size() - at);
        const std::size_t got = source_->read(sectorOffset(chain.value()[i]), data.data() + at, want);
        if (got < want) return readError(entry.name, at + got, "stream data inside the file");
    }
    return data;
}

Result<std::vector<unsigned char>> CompoundFile::readMini(const DirEntry& entry) const {
    if (miniError_) return *miniError_;
    const std::uint64_t capacity = static_cast<std::uint64_t>(miniStreamSectors_.size()) * sectorSize_;
    const auto miniCount = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(capacity / kMiniSectorSize, kMaxRegularSector + 1ull));
    auto chain = followChain({miniFat_, entry.start, miniCount, ceilDiv(entry.size, kMiniSectorSize), true},
                             entry.name, kMiniSectorSize);
    if (!chain) return chain.error();
    std::vector<unsigned char> data(static_cast<std::size_t>(
        std::min<std::uint64_t>(entry.size, std::uint64_t{chain->size()} * kMiniSectorSize)));
    for (std::size_t i = 0; i < chain->size(); ++i) {
        const std::uint64_t pos = static_cast<std::uint64_t>(chain.value()[i]) * kMiniSectorSize;
        const std::uint32_t sector = miniStreamSectors_[pos >> sectorShift_];
        const std::uint64_t offset = sectorOffset(sector) + (pos & (sectorSize_ - 1));
        const std::size_t at = i * kMiniSectorSize;
        const std::size_t want = std::min<std::size_t>(kMiniSectorSize, data.size() - at);
        const std::size_t got = source_->read(offset, data.data() + at, want);
        if (got < want) return readError(entry.name, at + got, "stream data inside the file");
    }
    return data;
}

}  // namespace veskaro::automation::cfb
