#include "tests/automation/cfb/cfb_writer.h"

#include "text/utf.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace veskaro::automation::cfb::writer {
namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatMark = 0xFFFFFFFD, kDifatMark = 0xFFFFFFFC;
constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::size_t kCutoff = 4096, kMini = 64;

std::u16string toUtf16(const std::string& s) { return text::ToUtf16(s); }

struct Entry {
    std::u16string name;
    std::uint8_t type = 0;
    const Node* node = nullptr;
    std::string path;
    std::uint32_t left = kNone, right = kNone, child = kNone;
    std::uint32_t start = kEnd;
    std::uint64_t size = 0;
};

bool treeOrder(const Entry& a, const Entry& b) {
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    auto up = [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; };
    for (std::size_t i = 0; i < a.name.size(); ++i)
        if (up(a.name[i]) != up(b.name[i])) return up(a.name[i]) < up(b.name[i]);
    return false;
}

// Siblings form a balanced binary tree, so both left and right links get used.
std::uint32_t linkSiblings(std::vector<Entry>& entries, const std::vector<std::uint32_t>& ids,
                           std::size_t lo, std::size_t hi) {
    if (lo >= hi) return kNone;
    const std::size_t mid = (lo + hi) / 2;
    entries[ids[mid]].left = linkSiblings(entries, ids, lo, mid);
    entries[ids[mid]].right = linkSiblings(entries, ids, mid + 1, hi);
    return ids[mid];
}

void addChildren(std::vector<Entry>& entries, std::uint32_t parent, const std::vector<Node>& children,
                 const std::string& prefix) {
    std::vector<std::uint32_t> ids;
    for (const Node& n : children) {
        Entry e;
        e.name = toUtf16(n.name);
        e.type = n.storage ? 1 : 2;
        e.node = &n;
        e.path = prefix + n.name;
        e.size = n.storage ? 0 : n.data.size();
        ids.push_back(static_cast<std::uint32_t>(entries.size()));
        entries.push_back(std::move(e));
    }
    std::vector<std::uint32_t> sorted = ids;
    std::sort(sorted.begin(), sorted.end(),
              [&](std::uint32_t a, std::uint32_t b) { return treeOrder(entries[a], entries[b]); });
    entries[parent].child = linkSiblings(entries, sorted, 0, sorted.size());
    for (std::uint32_t id : ids)
        if (entries[id].node->storage)
            addChildren(entries, id, entries[id].node->children, entries[id].path + "/");
}

// Hands out sector numbers to several chains, one at a time or in turn.
std::vector<std::vector<std::uint32_t>> allocate(const std::vector<std::uint64_t>& counts,
                                                 std::uint32_t& cursor, bool interleave) {
    std::vector<std::vector<std::uint32_t>> out(counts.size());
    if (!interleave) {
        for (std::size_t i = 0; i < counts.size(); ++i)
            for (std::uint64_t k = 0; k < counts[i]; ++k) out[i].push_back(cursor++);
        return out;
    }
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < counts.size(); ++i)
            if (out[i].size() < counts[i]) { out[i].push_back(cursor++); more = true; }
    }
    return out;
}

std::vector<std::uint32_t> range(std::uint32_t& cursor, std::uint64_t n) {
    std::vector<std::uint32_t> out;
    for (std::uint64_t k = 0; k < n; ++k) out.push_back(cursor++);
    return out;
}

void chainInto(std::vector<std::uint32_t>& table, const std::vector<std::uint32_t>& chain) {
    for (std::size_t i = 0; i < chain.size(); ++i)
        table[chain[i]] = i + 1 < chain.size() ? chain[i + 1] : kEnd;
}

std::uint64_t ceilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

struct Plan {
    std::vector<Entry> entries;
    std::vector<std::uint32_t> miniIds, bigIds;
    std::vector<std::vector<std::uint32_t>> miniChains, bigChains;
    std::vector<std::uint32_t> miniFat;
};

void writeHeader(Image& img, int version) {
    const unsigned char magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(img.bytes.data(), magic, 8);
    img.put16(24, 0x3E);
    img.put16(26, static_cast<std::uint16_t>(version));
    img.put16(28, 0xFFFE);
    img.put16(30, version == 3 ? 9 : 12);
    img.put16(32, 6);
    img.put32(40, version == 3 ? 0 : static_cast<std::uint32_t>(img.dirSectors.size()));
    img.put32(44, static_cast<std::uint32_t>(img.fatSectors.size()));
    img.put32(48, img.dirSectors.front());
    img.put32(56, kCutoff);
    img.put32(60, img.miniFatSectors.empty() ? kEnd : img.miniFatSectors.front());
    img.put32(64, static_cast<std::uint32_t>(img.miniFatSectors.size()));
    img.put32(68, img.difatSectors.empty() ? kEnd : img.difatSectors.front());
    img.put32(72, static_cast<std::uint32_t>(img.difatSectors.size()));
    for (std::size_t i = 0; i < 109; ++i)
        img.put32(76 + 4 * i, i < img.fatSectors.size() ? img.fatSectors[i] : kFree);
}

void writeDifat(Image& img) {
    const std::uint32_t per = img.sectorSize / 4 - 1;
    std::size_t next = 109;
    for (std::size_t d = 0; d < img.difatSectors.size(); ++d) {
        const std::uint64_t base = img.sectorOffset(img.difatSectors[d]);
        for (std::uint32_t j = 0; j < per; ++j, ++next)
            img.put32(base + 4 * j, next < img.fatSectors.size() ? img.fatSectors[next] : kFree);
        img.put32(base + 4 * per, d + 1 < img.difatSectors.size() ? img.difatSectors[d + 1] : kEnd);
    }
}

void writeTable(Image& img, const std::vector<std::uint32_t>& sectors, const std::vector<std::uint32_t>& table) {
    const std::uint32_t per = img.sectorSize / 4;
    for (std::size_t i = 0; i < sectors.size() * per; ++i)
        img.put32(img.sectorOffset(sectors[i / per]) + 4 * (i % per), i < table.size() ? table[i] : kFree);
}

void writeDirectory(Image& img, const std::vector<Entry>& entries) {
    const std::size_t slots = img.dirSectors.size() * img.sectorSize / 128;
    for (std::uint32_t id = 0; id < slots; ++id) {
        const std::uint64_t at = img.dirEntryOffset(id);
        if (id >= entries.size()) {
            img.put32(at + 68, kNone);
            img.put32(at + 72, kNone);
            img.put32(at + 76, kNone);
            continue;
        }
        const Entry& e = entries[id];
        for (std::size_t k = 0; k < e.name.size() && k < 31; ++k) img.put16(at + 2 * k, e.name[k]);
        img.put16(at + 64, static_cast<std::uint16_t>(2 * (std::min<std::size_t>(e.name.size(), 31) + 1)));
        img.bytes[at + 66] = e.type;
        img.bytes[at + 67] = 1;
        img.put32(at + 68, e.left);
        img.put32(at + 72, e.right);
        img.put32(at + 76, e.child);
        img.put32(at + 116, e.start);
        img.put32(at + 120, static_cast<std::uint32_t>(e.size));
        img.put32(at + 124, static_cast<std::uint32_t>(e.size >> 32));
    }
}

void writeStreams(Image& img, const Plan& plan) {
    for (std::size_t i = 0; i < plan.bigIds.size(); ++i) {
        const auto& data = plan.entries[plan.bigIds[i]].node->data;
        for (std::size_t k = 0; k < plan.bigChains[i].size(); ++k) {
            const std::size_t n = std::min<std::size_t>(img.sectorSize, data.size() - k * img.sectorSize);
            std::memcpy(&img.bytes[img.sectorOffset(plan.bigChains[i][k])], &data[k * img.sectorSize], n);
        }
    }
    for (std::size_t i = 0; i < plan.miniIds.size(); ++i) {
        const auto& data = plan.entries[plan.miniIds[i]].node->data;
        for (std::size_t k = 0; k < plan.miniChains[i].size(); ++k) {
            const std::uint64_t pos = std::uint64_t{plan.miniChains[i][k]} * kMini;
            const std::uint64_t at = img.sectorOffset(img.miniStreamSectors[pos / img.sectorSize]) + pos % img.sectorSize;
            std::memcpy(&img.bytes[at], &data[k * kMini], std::min<std::size_t>(kMini, data.size() - k * kMini));
        }
    }
}

}  // namespace

std::uint64_t Image::fatEntryOffset(std::uint32_t sector) const {
    const std::uint32_t per = sectorSize / 4;
    return sectorOffset(fatSectors.at(sector / per)) + 4 * (sector % per);
}

std::uint64_t Image::miniFatEntryOffset(std::uint32_t miniSector) const {
    const std::uint32_t per = sectorSize / 4;
    return sectorOffset(miniFatSectors.at(miniSector / per)) + 4 * (miniSector % per);
}

std::uint64_t Image::dirEntryOffset(std::uint32_t id) const {
    const std::uint32_t per = sectorSize / 128;
    return sectorOffset(dirSectors.at(id / per)) + 128 * (id % per);
}

void Image::put16(std::uint64_t at, std::uint16_t v) {
    bytes.at(at) = v & 0xFF;
    bytes.at(at + 1) = v >> 8;
}

void Image::put32(std::uint64_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes.at(at + k) = (v >> (8 * k)) & 0xFF;
}

std::uint32_t Image::get32(std::uint64_t at) const {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t{bytes.at(at + k)} << (8 * k);
    return v;
}

Image writeCompound(const std::vector<Node>& rootChildren, WriteOptions options) {
    Image img;
    img.sectorSize = options.version == 3 ? 512 : 4096;
    const std::uint32_t ss = img.sectorSize;
    Plan plan;
    Entry root;
    root.name = u"Root Entry";
    root.type = 5;
    plan.entries.push_back(root);
    addChildren(plan.entries, 0, rootChildren, "");

    std::vector<std::uint64_t> miniCounts, bigCounts;
    for (std::uint32_t id = 1; id < plan.entries.size(); ++id) {
        const Entry& e = plan.entries[id];
        if (e.type != 2) continue;
        if (e.size < kCutoff) { plan.miniIds.push_back(id); miniCounts.push_back(ceilDiv(e.size, kMini)); }
        else { plan.bigIds.push_back(id); bigCounts.push_back(ceilDiv(e.size, ss)); }
    }
    std::uint32_t miniCursor = 0;
    plan.miniChains = allocate(miniCounts, miniCursor, options.interleave);
    plan.miniFat.assign(miniCursor, kFree);
    for (const auto& chain : plan.miniChains) chainInto(plan.miniFat, chain);

    const std::uint64_t dirCount = ceilDiv(plan.entries.size() * 128, ss);
    const std::uint64_t miniFatCount = ceilDiv(miniCursor * 4ull, ss);
    const std::uint64_t miniStreamCount = ceilDiv(miniCursor * kMini, ss);
    std::uint64_t dataCount = 0;
    for (auto n : bigCounts) dataCount += n;
    const std::uint64_t others = dirCount + miniFatCount + miniStreamCount + dataCount;
    std::uint64_t fatCount = 0, difatCount = 0;
    for (int round = 0; round < 10; ++round) {
        fatCount = ceilDiv(fatCount + difatCount + others, ss / 4);
        difatCount = fatCount > 109 ? ceilDiv(fatCount - 109, ss / 4 - 1) : 0;
    }
    std::uint32_t cursor = 0;
    img.fatSectors = range(cursor, fatCount);
    img.difatSectors = range(cursor, difatCount);
    img.dirSectors = range(cursor, dirCount);
    img.miniFatSectors = range(cursor, miniFatCount);
    img.miniStreamSectors = range(cursor, miniStreamCount);
    plan.bigChains = allocate(bigCounts, cursor, options.interleave);
    if (std::uint64_t{cursor} > fatCount * (ss / 4)) throw std::logic_error("FAT too small");

    std::vector<std::uint32_t> fat(fatCount * (ss / 4), kFree);
    for (auto s : img.fatSectors) fat[s] = kFatMark;
    for (auto s : img.difatSectors) fat[s] = kDifatMark;
    chainInto(fat, img.dirSectors);
    chainInto(fat, img.miniFatSectors);
    chainInto(fat, img.miniStreamSectors);
    for (const auto& chain : plan.bigChains) chainInto(fat, chain);

    plan.entries[0].start = img.miniStreamSectors.empty() ? kEnd : img.miniStreamSectors.front();
    plan.entries[0].size = miniCursor * kMini;
    for (std::size_t i = 0; i < plan.miniIds.size(); ++i) {
        Entry& e = plan.entries[plan.miniIds[i]];
        e.start = plan.miniChains[i].empty() ? kEnd : plan.miniChains[i].front();
        img.chains[e.path] = plan.miniChains[i];
    }
    for (std::size_t i = 0; i < plan.bigIds.size(); ++i) {
        Entry& e = plan.entries[plan.bigIds[i]];
        e.start = plan.bigChains[i].front();
        img.chains[e.path] = plan.bigChains[i];
    }
    for (std::uint32_t id = 1; id < plan.entries.size(); ++id) {
        if (plan.entries[id].type == 1) plan.entries[id].start = 0;
        img.ids[plan.entries[id].path] = id;
    }

    img.bytes.assign((cursor + 1ull) * ss, 0);
    writeHeader(img, options.version);
    writeDifat(img);
    writeTable(img, img.fatSectors, fat);
    writeTable(img, img.miniFatSectors, plan.miniFat);
    writeDirectory(img, plan.entries);
    writeStreams(img, plan);
    return img;
}

std::vector<unsigned char> patternBytes(std::size_t n, unsigned seed) {
    std::vector<unsigned char> out(n);
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<unsigned char>(x);
    }
    return out;
}

}  // namespace veskaro::automation::cfb::writer
