/*
 * Lays out a compound file in one buffer: the header, then the FAT, directory, mini FAT, mini
 * stream and large streams, in that order. writeCompound first counts the sectors of each area,
 * which fixes the file size, then fills the areas with a running sector number while chaining them
 * in the FAT. Directory entries take their start sectors from that same pass, and the tables and
 * header are written last. The counting and the placing must agree, or chains and data would run
 * into each other.
 */
#include "compound_writer.h"

#include <algorithm>
#include <cstdint>

namespace mutation {

namespace {

constexpr std::uint32_t kSector = 512, kMini = 64, kCutoff = 4096;
constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatMark = 0xFFFFFFFD, kNone = 0xFFFFFFFF;

// Little-endian, written in place; b must already be large enough.
void put(Bytes& b, std::size_t at, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Decodes UTF-8, replacing code points above 0xFFFF with U+FFFD. The cut at 31 units leaves room
// for the terminating zero in the 64-byte name field.
std::u16string utf16(const std::string& s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        char32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += 1 + extra;
        out += static_cast<char16_t>(cp <= 0xFFFF ? cp : 0xFFFD);
    }
    return out.substr(0, 31);
}

std::u16string upper(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return s;
}

// Rounds up: 513 bytes need two 512-byte sectors, and zero bytes need none.
std::uint32_t sectorsFor(std::size_t bytes, std::uint32_t unit) { return static_cast<std::uint32_t>((bytes + unit - 1) / unit); }

// Links count consecutive sectors, each entry naming the next and the last one holding the end
// mark. A count of zero writes nothing.
void chain(std::vector<std::uint32_t>& table, std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) table[first + i] = i + 1 < count ? first + i + 1 : kEnd;
}

// Relies on the buffer being zero-filled, as the name's terminator and the fields not set here are
// left alone. The stored name length is in bytes and includes the terminator: "Root Entry" gives 2
// * 11 = 22.
void directoryEntry(Bytes& b, std::size_t at, const std::u16string& name, std::uint8_t type, std::uint32_t right,
                    std::uint32_t child, std::uint32_t start, std::uint64_t size) {
    for (std::size_t i = 0; i < name.size(); ++i) put(b, at + 2 * i, name[i], 2);
    put(b, at + 64, 2 * (name.size() + 1), 2);
    b[at + 66] = static_cast<char>(type);
    b[at + 67] = 1;  // black
    put(b, at + 68, kNone, 4);
    put(b, at + 72, right, 4);
    put(b, at + 76, child, 4);
    put(b, at + 116, start, 4);
    put(b, at + 120, size, 8);
}

}  // namespace

CompoundLayout writeCompound(const std::vector<NamedStream>& input) {
    // Siblings are chained to the right in the directory's order (by length, then
    // upper case), which keeps the tree a valid search tree.
    std::vector<NamedStream> streams = input;
    std::sort(streams.begin(), streams.end(), [](const NamedStream& a, const NamedStream& b) {
        const auto x = upper(utf16(a.name)), y = upper(utf16(b.name));
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });

    std::uint32_t miniSectors = 0;
    std::vector<std::uint32_t> regularSectors;
    for (const auto& s : streams) {
        // Streams below the cutoff share the mini stream in 64-byte units. They still get a zero
        // in regularSectors so that its indices match those of streams.
        if (s.data.size() < kCutoff) miniSectors += sectorsFor(s.data.size(), kMini);
        regularSectors.push_back(s.data.size() < kCutoff ? 0 : sectorsFor(s.data.size(), kSector));
    }
    const std::uint32_t dirSectors = sectorsFor((streams.size() + 1) * 128, kSector);
    const std::uint32_t miniFatSectors = sectorsFor(miniSectors * 4, kSector);
    const std::uint32_t miniStreamSectors = sectorsFor(std::size_t(miniSectors) * kMini, kSector);
    std::uint32_t others = dirSectors + miniFatSectors + miniStreamSectors;
    for (auto n : regularSectors) others += n;
    // The FAT must also describe its own sectors, so the count grows until it fits. One sector has
    // 128 entries: with 127 other sectors one is enough (128 = 1 + 127), with 128 it takes two.
    std::uint32_t fatSectors = 1;
    while (std::size_t(fatSectors) * (kSector / 4) < std::size_t(fatSectors) + others) ++fatSectors;
    if (fatSectors > 109) return {};

    const std::uint32_t total = fatSectors + others;
    CompoundLayout layout;
    Bytes& f = layout.file;
    f.assign(kSector + std::size_t(total) * kSector, '\0');
    std::vector<std::uint32_t> fat(std::size_t(fatSectors) * (kSector / 4), kFree);
    std::vector<std::uint32_t> miniFat(std::size_t(miniFatSectors) * (kSector / 4), kFree);
    // The header takes up the first 512 bytes, so sector 0 starts at offset 512.
    auto sectorAt = [](std::uint32_t sector) { return std::size_t(sector + 1) * kSector; };

    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < fatSectors; ++i) {
        fat[next] = kFatMark;
        layout.fat.push_back({sectorAt(next), sectorAt(next) + kSector});
        ++next;
    }
    const std::uint32_t dirStart = next;
    chain(fat, dirStart, dirSectors);
    layout.directory.push_back({sectorAt(dirStart), sectorAt(dirStart + dirSectors)});
    next += dirSectors;
    const std::uint32_t miniFatStart = miniFatSectors ? next : kEnd;
    chain(fat, next, miniFatSectors);
    if (miniFatSectors) layout.miniFat.push_back({sectorAt(next), sectorAt(next + miniFatSectors)});
    next += miniFatSectors;
    const std::uint32_t miniStreamStart = miniStreamSectors ? next : kEnd;
    chain(fat, next, miniStreamSectors);
    next += miniStreamSectors;

    const std::size_t dirAt = sectorAt(dirStart);
    std::uint32_t miniNext = 0;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const Bytes& data = streams[i].data;
        // An empty stream gets no sectors and keeps the end mark as its start.
        std::uint32_t start = kEnd;
        if (data.size() < kCutoff) {
            const std::uint32_t n = sectorsFor(data.size(), kMini);
            if (n) {
                start = miniNext;
                chain(miniFat, miniNext, n);
                // Mini sector numbers count from the start of the mini stream: number 3 lies 192
                // bytes into it.
                const std::size_t at = sectorAt(miniStreamStart) + std::size_t(miniNext) * kMini;
                std::copy(data.begin(), data.end(), f.begin() + at);
                miniNext += n;
            }
        } else {
            start = next;
            chain(fat, next, regularSectors[i]);
            std::copy(data.begin(), data.end(), f.begin() + sectorAt(next));
            next += regularSectors[i];
        }
        // The root is entry 0 and stream i is entry i + 1, so the next sibling is i + 2; the last
        // one has none.
        const std::uint32_t right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kNone;
        directoryEntry(f, dirAt + (i + 1) * 128, utf16(streams[i].name), 2, right, kNone, start, data.size());
    }
    // The root entry's start and size describe the mini stream, which is how readers find the
    // small streams.
    directoryEntry(f, dirAt, u"Root Entry", 5, kNone, streams.empty() ? kNone : 1, miniStreamStart,
                   std::size_t(miniSectors) * kMini);
    // A directory sector has four slots. The spare ones need explicit "none" links, because a zero
    // would point at the root.
    for (std::size_t i = streams.size() + 1; i < std::size_t(dirSectors) * 4; ++i) {
        put(f, dirAt + i * 128 + 68, kNone, 4);
        put(f, dirAt + i * 128 + 72, kNone, 4);
        put(f, dirAt + i * 128 + 76, kNone, 4);
    }
    // The FAT sectors come first in the file, so entry i lies in sector i / 128. The mini FAT
    // follows the same rule from its own start, and when it is empty its loop never runs.
    for (std::size_t i = 0; i < fat.size(); ++i) put(f, sectorAt(i / 128) + (i % 128) * 4, fat[i], 4);
    for (std::size_t i = 0; i < miniFat.size(); ++i) put(f, sectorAt(miniFatStart + i / 128) + (i % 128) * 4, miniFat[i], 4);

    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature, signature + 8, f.begin());
    put(f, 0x18, 0x003E, 2);
    put(f, 0x1A, 3, 2);
    put(f, 0x1C, 0xFFFE, 2);
    // Sector sizes are stored as powers of two: 2^9 = 512 and 2^6 = 64, matching kSector and
    // kMini.
    put(f, 0x1E, 9, 2);
    put(f, 0x20, 6, 2);
    put(f, 0x2C, fatSectors, 4);
    put(f, 0x30, dirStart, 4);
    put(f, 0x38, kCutoff, 4);
    put(f, 0x3C, miniFatStart, 4);
    put(f, 0x40, miniFatSectors, 4);
    put(f, 0x44, kEnd, 4);
    // The FAT occupies sectors 0 upwards, so slot i simply holds i; slots without a sector are
    // marked free.
    for (std::uint32_t i = 0; i < 109; ++i) put(f, 0x4C + 4 * i, i < fatSectors ? i : kFree, 4);
    return layout;
}

}  // namespace mutation
