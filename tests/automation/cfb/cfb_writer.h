#pragma once
// Test-only writer of small, valid compound files, with a map of where everything
// landed so tests can damage one precise field.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace veskaro::automation::cfb::writer {

struct Node {
    std::string name;  // UTF-8
    bool storage = false;
    std::vector<unsigned char> data;  // streams only
    std::vector<Node> children;       // storages only

    static Node stream(std::string name, std::vector<unsigned char> data) {
        return Node{std::move(name), false, std::move(data), {}};
    }
    static Node folder(std::string name, std::vector<Node> children) {
        return Node{std::move(name), true, {}, std::move(children)};
    }
};

struct WriteOptions {
    int version = 3;          // 3: 512-byte sectors, 4: 4096-byte sectors
    bool interleave = true;   // alternate the sectors of different streams
};

struct Image {
    std::vector<unsigned char> bytes;
    std::uint32_t sectorSize = 512;
    std::vector<std::uint32_t> fatSectors, difatSectors, dirSectors, miniFatSectors, miniStreamSectors;
    std::map<std::string, std::uint32_t> ids;                   // entry id by path "Folder/Stream"
    std::map<std::string, std::vector<std::uint32_t>> chains;   // sectors, or mini sectors for small streams

    std::uint64_t sectorOffset(std::uint32_t sector) const { return (sector + 1ull) * sectorSize; }
    std::uint64_t fatEntryOffset(std::uint32_t sector) const;
    std::uint64_t miniFatEntryOffset(std::uint32_t miniSector) const;
    std::uint64_t dirEntryOffset(std::uint32_t id) const;

    void put16(std::uint64_t at, std::uint16_t v);
    void put32(std::uint64_t at, std::uint32_t v);
    std::uint32_t get32(std::uint64_t at) const;
};

Image writeCompound(const std::vector<Node>& rootChildren, WriteOptions options = {});

// Bytes that differ from sector to sector, so a misplaced sector cannot read back equal.
std::vector<unsigned char> patternBytes(std::size_t n, unsigned seed);

}  // namespace veskaro::automation::cfb::writer
