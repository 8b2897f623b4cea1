#include "automation/cfb/cfb_header.h"

#include <algorithm>

#include "automation/cfb/little_endian.h"

namespace veskaro::automation::cfb {
namespace {

ReadError headerError(std::uint64_t offset, std::string expected) {
    return readError("header", offset, std::move(expected));
}

// Version 3 files use 512-byte sectors and version 4 files 4096-byte ones; any
// other pairing would make every sector offset wrong.
Result<void> checkGeometry(const unsigned char* p, Header& h) {
    h.majorVersion = le16(p + 26);
    if (h.majorVersion != 3 && h.majorVersion != 4)
        return headerError(26, "major version 3 or 4");
    h.sectorShift = le16(p + 30);
    const std::uint32_t wantShift = h.majorVersion == 3 ? 9 : 12;
    if (h.sectorShift != wantShift)
        return headerError(30, "sector shift " + std::to_string(wantShift) + " for version " +
                                   std::to_string(h.majorVersion));
    h.sectorSize = 1u << h.sectorShift;
    if (le16(p + 32) != 6) return headerError(32, "mini sector shift 6");
    if (le32(p + 56) != kMiniStreamCutoff) return headerError(56, "mini stream cutoff 4096");
    return {};
}

}  // namespace

Result<Header> parseHeader(std::span<const unsigned char> bytes) {
    if (bytes.size() < kHeaderSize) return headerError(bytes.size(), "a 512-byte header");
    const unsigned char* p = bytes.data();
    if (!std::equal(kCompoundMagic.begin(), kCompoundMagic.end(), p))
        return headerError(0, "the compound file signature");
    if (le16(p + 28) != 0xFFFE) return headerError(28, "byte order mark FFFE");
    Header h;
    if (auto geometry = checkGeometry(p, h); !geometry) return geometry.error();
    h.fatSectorCount = le32(p + 44);
    h.firstDirSector = le32(p + 48);
    h.firstMiniFatSector = le32(p + 60);
    h.firstDifatSector = le32(p + 68);
    for (std::size_t i = 0; i < kHeaderDifatCount; ++i)
        h.difat[i] = le32(p + kHeaderDifatOffset + 4 * i);
    return h;
}

}  // namespace veskaro::automation::cfb
