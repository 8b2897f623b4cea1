/*
 * Draws one random piece of damage for a record stream or a compound file and returns it as byte
 * edits with a label; the input bytes stay as they are. mutateRecords rolls an operation and
 * either hands it to a helper or builds the edit itself, while mutateContainer overwrites one
 * field of the container's own structures. Both take their choices from the caller's generator, so
 * the same generator state and input give the same mutation. An edit holds an offset, the number
 * of bytes replaced and the new bytes: a count of zero inserts, and empty new bytes delete.
 */
#include "mutators.h"

#include <algorithm>
#include <cstdio>

#include "biff12_map.h"
#include "biff_map.h"

namespace mutation {

namespace {

// An index from 0 to n - 1. For n = 0 the upper bound would wrap to a huge number, so the answer
// is 0 and nothing is drawn; callers still have to rule out an empty container before they index
// with it.
std::size_t pick(Rng& rng, std::size_t n) { return n ? std::uniform_int_distribution<std::size_t>(0, n - 1)(rng) : 0; }

std::string hex(std::uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Starts at the highest byte and shifts each one up, so the bytes 34 12 read as 0x1234. The cast
// keeps bytes from 0x80 up from being sign-extended. The caller makes sure that at + width lies
// within b.
std::uint64_t readLe(const Bytes& b, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The inverse of readLe: 0x1234 at width 2 becomes 34 12. Bits above the width are dropped.
Bytes le(std::uint64_t v, int width) {
    Bytes out;
    for (int i = 0; i < width; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// Zero, one, small, the type's largest values, one off, doubled: the values a
// reader's size arithmetic trips over.
std::uint64_t oddValue(Rng& rng, std::uint64_t old, int width) {
    // Width 8 needs its own branch because shifting a 64-bit value by 64 is undefined. Width 2
    // gives 0xFFFF.
    const std::uint64_t max = width >= 8 ? ~0ull : (1ull << (8 * width)) - 1;
    switch (pick(rng, 8)) {
        case 0: return 0;
        case 1: return 1;
        // 2 to 16.
        case 2: return 2 + pick(rng, 15);
        case 3: return max;
        case 4: return max >> 1;
        case 5: return (old + 1) & max;
        // The mask makes the steps wrap within the width: 0 - 1 becomes the maximum, and the
        // maximum + 1 becomes 0.
        case 6: return (old - 1) & max;
        // Moves the value up one hex digit and loses the top one: 0x1234 at width 2 becomes
        // 0x2340.
        default: return (old * 16) & max;
    }
}

struct Namer {
    RecordFormat format;
    std::string operator()(std::uint32_t type) const {
        return format == RecordFormat::Biff ? biffRecordName(type) : biff12RecordName(type);
    }
};

// Half of the time the position is drawn from one record's header and first 24 payload bytes,
// otherwise from the whole part, where long payloads would take most of the hits. The part must
// not be empty, which mutateRecords checks first.
Mutation flip(const Bytes& part, const std::vector<Record>& records, const Namer& name, Rng& rng) {
    std::size_t at = pick(rng, part.size());
    if (!records.empty() && pick(rng, 2) == 0) {
        const Record& r = records[pick(rng, records.size())];
        // A header may claim more payload than the part holds, so the position is held at the last
        // byte.
        at = std::min(part.size() - 1, r.offset + pick(rng, r.headerSize + std::min<std::size_t>(r.length, 24)));
    }
    const int bit = static_cast<int>(pick(rng, 8));
    // Looked up again because a position drawn from the whole part can fall in another record, or
    // in none, which is labelled "tail".
    const Record* r = recordAt(records, at);
    const std::string where = r ? name(r->type) : "tail";
    Bytes b(1, static_cast<char>(part[at] ^ (1 << bit)));
    return {{{at, 1, b}}, "flip:" + where,
            "flip bit " + std::to_string(bit) + " at " + hex(at) + " in " + where +
                (r ? " +" + std::to_string(at - r->offset) : "")};
}

// Changes only the length a header claims; the payload stays as long as it was, so a reader looks
// for the next record in the wrong place.
Mutation length(const Bytes& part, const Record& r, std::size_t index, RecordFormat format, const Namer& name, Rng& rng) {
    const int width = format == RecordFormat::Biff ? 2 : 4;
    std::uint64_t value = oddValue(rng, r.length, width);
    // The BIFF12 length has four bytes of seven bits, so 0xFFFFFFFF becomes 0x0FFFFFFF.
    if (format == RecordFormat::Biff12) value &= (1u << 28) - 1;
    const std::string what = "length of " + name(r.type) + "#" + std::to_string(index) + " at " + hex(r.offset) + " " +
                             std::to_string(r.length) + " -> " + std::to_string(value);
    // A BIFF header is a two-byte type followed by a two-byte length, so the length is overwritten
    // in place at offset 2.
    if (format == RecordFormat::Biff) return {{{r.offset + 2, 2, le(value, 2)}}, "len:" + name(r.type), what};
    (void)part;
    // BIFF12 headers vary in size, so the whole header is encoded anew and may push the bytes
    // behind it along.
    return {{{r.offset, r.headerSize, biff12Header(r.type, value)}}, "len:" + name(r.type), what};
}

Mutation type(const std::vector<Record>& records, const Record& r, std::size_t index, RecordFormat format,
              const Namer& name, Rng& rng) {
    std::uint32_t t;
    switch (pick(rng, 4)) {
        // A type that occurs elsewhere in the same part, so the payload is read as that of another
        // record the reader meets here.
        case 0: t = records[pick(rng, records.size())].type; break;
        case 1: t = r.type ^ 1; break;
        case 2: t = 0; break;
        // The bounds are what the type field can hold: 16 bits in BIFF, two bytes of seven bits in
        // BIFF12.
        default: t = static_cast<std::uint32_t>(pick(rng, format == RecordFormat::Biff ? 0x10000 : 0x4000));
    }
    // The draw can hit the record's own type, for instance when the record picks itself; flipping
    // bit 1 then makes sure that the type changes.
    if (t == r.type) t = r.type ^ 2;
    const std::string what = "type of " + name(r.type) + "#" + std::to_string(index) + " at " + hex(r.offset) +
                             " -> " + name(t);
    if (format == RecordFormat::Biff) return {{{r.offset, 2, le(t, 2)}}, "type:" + name(r.type), what};
    return {{{r.offset, r.headerSize, biff12Header(t, r.length)}}, "type:" + name(r.type), what};
}

// Overwrites a two- or four-byte number at an even offset near the start of the payload. An empty
// mutation means the record has no room for one, and mutateRecords then rolls again.
Mutation field(const Bytes& part, const Record& r, std::size_t index, const Namer& name, Rng& rng) {
    const std::size_t room = std::min<std::size_t>(r.length, 16);
    if (room < 2 || r.payload() + 2 > part.size()) return {};
    // With 5 payload bytes room / 2 is 2, so the field starts at +0 or +2.
    const std::size_t at = r.payload() + 2 * pick(rng, room / 2);
    // Four bytes are taken only where they fit in both the record and the part. In a longer record
    // a field starting at +14 may reach to +18.
    const int width = (at + 4 <= std::min(r.end(), part.size()) && pick(rng, 2)) ? 4 : 2;
    if (at + width > part.size()) return {};
    const std::uint64_t old = readLe(part, at, width);
    const std::uint64_t value = oddValue(rng, old, width);
    const std::string place = "+" + std::to_string(at - r.payload()) + "/" + std::to_string(width * 8);
    return {{{at, static_cast<std::size_t>(width), le(value, width)}}, "field:" + name(r.type) + place,
            "field " + place + " of " + name(r.type) + "#" + std::to_string(index) + " at " + hex(r.offset) + " " +
                hex(old) + " -> " + hex(value)};
}

}  // namespace

// Out of 100 rolls about 20 flip a bit, 15 change a length, 10 a type and 20 a field, 7 truncate,
// 10 delete, 7 duplicate and 11 repeat a chunk. Only a field without room leads to another
// attempt.
Mutation mutateRecords(const Bytes& part, const std::vector<Record>& records, RecordFormat format, Rng& rng) {
    const Namer name{format};
    if (part.empty()) return {};
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::size_t op = pick(rng, 100);
        // The other operations need a record to aim at, so a part without records only gets bit
        // flips.
        if (op < 20 || records.empty()) return flip(part, records, name, rng);
        const std::size_t index = pick(rng, records.size());
        const Record& r = records[index];
        // Deleting and duplicating use this end, so a record that claims more than the part holds
        // stops at the part's last byte.
        const std::size_t end = std::min(r.end(), part.size());
        const std::string label = name(r.type) + "#" + std::to_string(index) + " at " + hex(r.offset);
        if (op < 35) return length(part, r, index, format, name, rng);
        if (op < 45) return type(records, r, index, format, name, rng);
        if (op < 65) {
            Mutation m = field(part, r, index, name, rng);
            if (!m.edits.empty()) return m;
            continue;
        }
        if (op < 72) {
            // Half of the cuts fall at the start of the drawn record, the others anywhere. A cut
            // at 0 leaves an empty part.
            std::size_t at = pick(rng, 2) ? r.offset : pick(rng, part.size());
            const Record* cut = recordAt(records, at);
            return {{{at, part.size() - at, ""}}, "truncate:" + (cut ? name(cut->type) : std::string("tail")),
                    "truncate at " + hex(at) + " of " + std::to_string(part.size())};
        }
        if (op < 82) return {{{r.offset, end - r.offset, ""}}, "delete:" + name(r.type), "delete " + label, true};
        if (op < 89)
            return {{{end, 0, part.substr(r.offset, end - r.offset)}}, "dup:" + name(r.type), "duplicate " + label, true};
        // The chunk has 1 to 512 bytes, or fewer in a small part, and its start is bounded so that
        // it lies inside: in a part of 10 bytes a chunk of 8 starts at 0, 1 or 2. One to four
        // copies go right behind it.
        const std::size_t n = 1 + pick(rng, std::min<std::size_t>(512, part.size()));
        const std::size_t at = pick(rng, part.size() - n + 1);
        const std::size_t times = 1 + pick(rng, 4);
        Bytes chunk;
        for (std::size_t i = 0; i < times; ++i) chunk += part.substr(at, n);
        const Record* in = recordAt(records, at);
        return {{{at + n, 0, chunk}}, "repeat:" + (in ? name(in->type) : std::string("tail")),
                "repeat " + std::to_string(n) + " bytes at " + hex(at) + " " + std::to_string(times) + " more times"};
    }
    // Reached when all eight attempts drew a field and found no room; a flip works on any part
    // that is not empty.
    return flip(part, records, name, rng);
}

// Damages the container and leaves the stream contents to mutateRecords. The layout must have at
// least one FAT range and one directory range.
Mutation mutateContainer(const CompoundLayout& layout, Rng& rng) {
    const Bytes& f = layout.file;
    auto setField = [&](std::size_t at, int width, const std::string& kind, const std::string& what) -> Mutation {
        const std::uint64_t old = readLe(f, at, width);
        std::uint64_t value = oddValue(rng, old, width);
        // The drawn value can equal the old one, such as 1 for 1; flipping the lowest bit makes
        // sure that the file changes.
        if (value == old) value = old ^ 1;
        return {{{at, static_cast<std::size_t>(width), le(value, width)}}, kind,
                what + " at " + hex(at) + " " + hex(old) + " -> " + hex(value)};
    };
    switch (pick(rng, 4)) {
        case 0: {
            static const struct { std::size_t at; int width; const char* name; } fields[] = {
                {0x00, 4, "signature"}, {0x1A, 2, "major version"}, {0x1E, 2, "sector shift"},
                {0x20, 2, "mini sector shift"}, {0x2C, 4, "FAT sector count"}, {0x30, 4, "first directory sector"},
                {0x38, 4, "mini stream cutoff"}, {0x3C, 4, "first mini FAT sector"}, {0x40, 4, "mini FAT sector count"},
                {0x44, 4, "first DIFAT sector"}, {0x48, 4, "DIFAT sector count"}, {0x4C, 4, "DIFAT[0]"}};
            const auto& fld = fields[pick(rng, std::size(fields))];
            return setField(fld.at, fld.width, std::string("cfb:header:") + fld.name, std::string("header ") + fld.name);
        }
        case 1: {
            const Range& fat = layout.fat[pick(rng, layout.fat.size())];
            // Each FAT entry takes 4 bytes and stands for one sector, so the draw is limited to as
            // many entries as the file has 512-byte blocks: 5120 bytes give 10 entries, or 40
            // bytes. Entries further on would mostly describe no sector.
            const std::size_t used = std::min<std::size_t>(fat.end - fat.begin, (f.size() / 512) * 4);
            const std::size_t at = fat.begin + 4 * pick(rng, std::max<std::size_t>(1, used / 4));
            return setField(at, 4, "cfb:fat", "FAT entry");
        }
        case 2: {
            const Range& dir = layout.directory.front();
            // Directory entries are 128 bytes long with their type at byte 66, where zero marks an
            // unused one. Counting up to the first of these keeps the damage in entries that are
            // in use.
            std::size_t entries = 0;
            while (entries * 128 < dir.end - dir.begin && f[dir.begin + entries * 128 + 66] != 0) ++entries;
            const std::size_t entry = dir.begin + 128 * pick(rng, std::max<std::size_t>(1, entries));
            static const struct { std::size_t at; int width; const char* name; } fields[] = {
                {0, 2, "name"}, {64, 2, "name length"}, {66, 1, "type"}, {68, 4, "left"}, {72, 4, "right"},
                {76, 4, "child"}, {116, 4, "start"}, {120, 4, "size"}, {124, 4, "size high"}};
            const auto& fld = fields[pick(rng, std::size(fields))];
            return setField(entry + fld.at, fld.width, std::string("cfb:dir:") + fld.name,
                            "directory entry " + std::to_string((entry - dir.begin) / 128) + " " + fld.name);
        }
        default: {
            // Without a mini FAT the draw goes to a header field, so this case still yields a
            // mutation.
            if (layout.miniFat.empty()) return setField(0x2C, 4, "cfb:header:FAT sector count", "header FAT sector count");
            const Range& mini = layout.miniFat.front();
            return setField(mini.begin + 4 * pick(rng, (mini.end - mini.begin) / 4), 4, "cfb:minifat", "mini FAT entry");
        }
    }
}

}  // namespace mutation
