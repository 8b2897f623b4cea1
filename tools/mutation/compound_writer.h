#pragma once
// Writes a compound file (version 3, 512-byte sectors) holding flat streams, so a
// mutated workbook stream of any length goes back into a well-formed container.
// The layout is returned too: the container's own structures are mutation targets.
#include <string>
#include <vector>

#include "byte_edit.h"

namespace mutation {

struct NamedStream {
    std::string name;  // UTF-8
    Bytes data;
};

struct CompoundLayout {
    Bytes file;
    std::vector<Range> fat;        // the FAT sectors
    std::vector<Range> directory;  // the directory sectors
    std::vector<Range> miniFat;    // the mini FAT sectors
};

// Fails (empty file) when the streams need more than the header's 109 FAT sectors.
CompoundLayout writeCompound(const std::vector<NamedStream>& streams);

}  // namespace mutation
