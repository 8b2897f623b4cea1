#pragma once
// Directory entries: the names, kinds and tree links of storages and streams.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "automation/book/read_error.h"

namespace veskaro::automation::cfb {

enum : std::uint8_t { kUnusedEntry = 0, kStorageEntry = 1, kStreamEntry = 2, kRootEntry = 5 };

struct DirEntry {
    std::string name;  // UTF-8
    std::uint8_t type = kUnusedEntry;
    std::uint64_t size = 0;
    std::uint32_t start = 0;
    std::uint32_t left = 0xFFFFFFFF;
    std::uint32_t right = 0xFFFFFFFF;
    std::uint32_t child = 0xFFFFFFFF;
};

// Parses every 128-byte entry; version 3 files may leave junk in the high half of
// the size, which is why the caller says which version it is.
std::vector<DirEntry> parseDirectory(std::span<const unsigned char> bytes, bool version3);

// Entry 0 must be the root, and every entry reachable from it must be a storage or
// a stream that is reached once only. Links to unused slots count as no link.
Result<void> checkTree(const std::vector<DirEntry>& entries);

// Ids of the entries directly inside a storage, in tree order. Assumes checkTree passed.
std::vector<std::uint32_t> childIds(const std::vector<DirEntry>& entries, std::uint32_t storage);

}  // namespace veskaro::automation::cfb
