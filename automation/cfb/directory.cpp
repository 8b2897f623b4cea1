/*
 * Turns the raw bytes of a compound file directory into entries and works on the tree they form.
 * parseDirectory decodes fixed-size records without judging their links, checkTree then follows
 * those links from entry 0 and refuses damage, and childIds lists one storage in order. An id is a
 * position in the vector, so unused slots are kept as entries.
 */
#include "automation/cfb/directory.h"

#include <algorithm>
#include <utility>

#include "automation/cfb/cfb_header.h"
#include "automation/cfb/little_endian.h"
#include "text/utf.h"

namespace veskaro::automation::cfb {
namespace {

constexpr std::size_t kNameBytes = 64;

bool isHighSurrogate(std::uint16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLowSurrogate(std::uint16_t u) { return u >= 0xDC00 && u < 0xE000; }

// The stored length counts bytes including the terminator; a damaged length is
// clamped to the 64-byte field and the name still ends at the first NUL.
std::string decodeName(const unsigned char* p, std::uint16_t lengthBytes) {
    // Clamping comes before halving: a stored length of 200 gives 64 bytes and so 32 units, and an
    // odd length loses its last byte.
    const std::size_t units = std::min<std::size_t>(lengthBytes, kNameBytes) / 2;
    std::string out;
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint16_t u = le16(p + 2 * i);
        if (u == 0) break;
        char32_t cp = u;
        // The test on i keeps the look-ahead inside the name. The pair D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (isHighSurrogate(u) && i + 1 < units && isLowSurrogate(le16(p + 2 * i + 2))) {
            cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (le16(p + 2 * i + 2) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            cp = 0xFFFD;
        }
        text::AppendUtf8(out, cp);
    }
    return out;
}

DirEntry parseEntry(const unsigned char* p, bool version3) {
    DirEntry e;
    e.type = p[66];
    // An unused slot keeps the defaults of DirEntry, so whatever else its bytes hold never reaches
    // the tree code.
    if (e.type == kUnusedEntry) return e;
    e.name = decodeName(p, le16(p + 64));
    e.left = le32(p + 68);
    e.right = le32(p + 72);
    e.child = le32(p + 76);
    e.start = le32(p + 116);
    e.size = version3 ? le32(p + 120) : le64(p + 120);
    return e;
}

struct Link {
    std::uint32_t id;
    std::uint64_t from;  // offset in the directory of the field that holds the id
};

// Keeps where the id was read, so an error can point at it: the left link of entry 3 lies at 3 *
// 128 + 68 = 452.
void pushLink(std::vector<Link>& stack, std::uint32_t id, std::uint32_t owner, std::size_t field) {
    if (id != kNoStream) stack.push_back({id, owner * kDirEntrySize + field});
}

}  // namespace

std::vector<DirEntry> parseDirectory(std::span<const unsigned char> bytes, bool version3) {
    std::vector<DirEntry> entries;
    entries.reserve(bytes.size() / kDirEntrySize);
    // A last piece shorter than a record is dropped: 300 bytes give two entries.
    for (std::size_t at = 0; at + kDirEntrySize <= bytes.size(); at += kDirEntrySize)
        entries.push_back(parseEntry(bytes.data() + at, version3));
    return entries;
}

Result<void> checkTree(const std::vector<DirEntry>& entries) {
    if (entries.empty() || entries[0].type != kRootEntry)
        return readError("directory", 66, "the root entry as entry 0");
    std::vector<bool> seen(entries.size(), false);
    // With the root marked, a link back to entry 0 counts as a cycle.
    seen[0] = true;
    std::vector<Link> stack;
    pushLink(stack, entries[0].child, 0, 76);
    while (!stack.empty()) {
        const Link link = stack.back();
        stack.pop_back();
        if (link.id >= entries.size())
            return readError("directory", link.from,
                             "an entry id below " + std::to_string(entries.size()));
        // Two parents sharing one entry fail here too, not just true loops.
        if (seen[link.id]) return readError("directory", link.from, "a tree without cycles");
        seen[link.id] = true;
        const DirEntry& e = entries[link.id];
        // Some writers leave a link to a freed slot; its leftover links mean nothing.
        if (e.type == kUnusedEntry) continue;
        if (e.type != kStorageEntry && e.type != kStreamEntry)
            return readError("directory", link.id * kDirEntrySize + 66, "a storage or stream entry");
        pushLink(stack, e.left, link.id, 68);
        pushLink(stack, e.right, link.id, 72);
        if (e.type == kStorageEntry) pushLink(stack, e.child, link.id, 76);
    }
    return {};
}

std::vector<std::uint32_t> childIds(const std::vector<DirEntry>& entries, std::uint32_t storage) {
    std::vector<std::uint32_t> out;
    if (storage >= entries.size()) return out;
    if (entries[storage].type != kStorageEntry && entries[storage].type != kRootEntry) return out;
    // In-order walk; the seen set keeps an entry outside the checked tree from looping.
    std::vector<bool> seen(entries.size(), false);
    std::vector<std::uint32_t> stack;
    std::uint32_t id = entries[storage].child;
    while (true) {
        // Goes left as far as it can, then takes the last entry pushed and turns right. A child 2
        // with left 1 and right 3 comes out as 1, 2, 3. An id out of range ends a branch just as a
        // missing link does.
        while (id < entries.size() && !seen[id] && entries[id].type != kUnusedEntry) {
            seen[id] = true;
            stack.push_back(id);
            id = entries[id].left;
        }
        if (stack.empty()) return out;
        id = stack.back();
        stack.pop_back();
        out.push_back(id);
        id = entries[id].right;
    }
}

}  // namespace veskaro::automation::cfb
