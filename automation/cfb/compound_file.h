#pragma once
// Reader for compound files (OLE2 structured storage): the container of legacy .xls
// workbooks and of encrypted OOXML packages. Every sector number, chain and size
// taken from the file is checked before it is used, so a damaged or hostile file
// ends in a ReadError and memory stays bounded by the file's size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/read_error.h"
#include "automation/cfb/byte_source.h"
#include "automation/cfb/directory.h"

namespace veskaro::automation::cfb {

struct Header;

class CompoundFile {
public:
    // Keeps the file open and reads sectors on demand.
    static Result<CompoundFile> openFile(const std::string& path);
    static Result<CompoundFile> openBytes(std::vector<unsigned char> bytes);
    static Result<CompoundFile> open(std::shared_ptr<const ByteSource> source);

    // Indexed by entry id, unused slots included; entry 0 is the root storage.
    const std::vector<DirEntry>& entries() const { return entries_; }
    // Ids of the entries directly inside a storage (0 for the root).
    std::vector<std::uint32_t> children(std::uint32_t storageId) const;
    // A stream directly in the root, its name compared case-insensitively (ASCII).
    const DirEntry* findRootStream(std::string_view name) const;
    // The whole stream, or an error when it is larger than maxBytes or damaged. A
    // chain that ends before the declared size gives the shorter stream.
    Result<std::vector<unsigned char>> readStream(const DirEntry& entry, std::size_t maxBytes) const;
    // The stream to be read piece by piece: a regular stream in place through its
    // sectors, whatever its size; a small one (in the mini stream) read whole.
    Result<std::shared_ptr<const ByteSource>> openStream(const DirEntry& entry) const;

private:
    CompoundFile() = default;
    Result<void> load();
    Result<void> loadFat(const Header& header);
    Result<void> loadDirectory(std::uint32_t firstSector);
    std::optional<ReadError> loadMiniStream(std::uint32_t firstMiniFatSector);
    std::vector<unsigned char> readChain(const std::vector<std::uint32_t>& chain, unsigned char fill) const;
    Result<std::vector<unsigned char>> readRegular(const DirEntry& entry) const;
    Result<std::vector<unsigned char>> readMini(const DirEntry& entry) const;
    std::uint64_t sectorOffset(std::uint32_t sector) const;

    std::shared_ptr<const ByteSource> source_;
    bool version3_ = true;
    std::uint32_t sectorShift_ = 9;
    std::uint32_t sectorSize_ = 512;
    std::uint32_t sectorCount_ = 0;
    std::vector<std::uint32_t> fat_;
    std::vector<DirEntry> entries_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<std::uint32_t> miniStreamSectors_;
    // A broken mini stream spoils only the small streams, not the whole file.
    std::optional<ReadError> miniError_;
};

}  // namespace veskaro::automation::cfb
