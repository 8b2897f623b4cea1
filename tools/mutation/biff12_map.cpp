/*
 * Cuts a BIFF12 part into records by walking its variable-length headers, then marks the byte
 * ranges that hold or frame a keyword. The work takes two steps: biff12KeywordItems turns keyword
 * hits in the shared strings into item indices, and mapBiff12Part takes those indices to find the
 * cells that refer to them. Both count shared-string items from zero in stream order, so the two
 * counts have to stay in step.
 */
#include "biff12_map.h"

#include <algorithm>

namespace mutation {

namespace {

constexpr std::uint32_t kCellIsst = 7, kSstItem = 19;

// Little-endian and unchecked: the caller makes sure that four bytes are there.
std::uint32_t le32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

}  // namespace

// A header that is cut off ends the walk and is dropped, but a record whose length runs past the
// end of the part is still listed, so code that reads up to end() must compare it with the part's
// size first.
std::vector<Record> biff12Records(const Bytes& p) {
    std::vector<Record> records;
    std::size_t at = 0;
    while (at < p.size()) {
        Record r;
        r.offset = at;
        std::size_t i = at;
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(p[k]); };
        r.type = byte(i) & 0x7F;
        // The top bit of the first byte announces a second one: 9F 01 gives 0x1F | (1 << 7) = 159.
        if (byte(i++) & 0x80) {
            if (i >= p.size()) break;
            r.type |= (byte(i++) & 0x7Fu) << 7;
        }
        int shift = 0;
        bool more = true;
        // Seven bits per byte, lowest first: AC 02 is 0x2C + (2 << 7) = 300. The fourth byte ends
        // the length even if its top bit is set.
        for (int n = 0; n < 4 && more; ++n) {
            if (i >= p.size()) return records;
            more = byte(i) & 0x80;
            r.length |= static_cast<std::size_t>(byte(i++) & 0x7F) << shift;
            shift += 7;
        }
        r.headerSize = i - at;
        records.push_back(r);
        at = r.end();
    }
    return records;
}

// The inverse of the header parsing in biff12Records. Only 14 bits of type and 28 bits of length
// fit; higher bits are dropped.
Bytes biff12Header(std::uint32_t type, std::size_t length) {
    Bytes h;
    if (type < 0x80) {
        h += static_cast<char>(type);
    } else {
        h += static_cast<char>((type & 0x7F) | 0x80);
        h += static_cast<char>((type >> 7) & 0x7F);
    }
    for (int n = 0; n < 4; ++n) {
        const unsigned char low = length & 0x7F;
        length >>= 7;
        const bool more = length != 0 && n < 3;
        h += static_cast<char>(low | (more ? 0x80 : 0));
        if (!more) break;
    }
    return h;
}

std::set<std::uint32_t> biff12KeywordItems(const Bytes& sst, const std::vector<Bytes>& encodings) {
    std::set<std::uint32_t> items;
    const std::vector<Record> records = biff12Records(sst);
    std::uint32_t index = 0;
    for (const Range& kw : findAll(sst, encodings)) {
        index = 0;
        for (const Record& r : records) {
            // Only items advance the index, and a hit counts only if it lies wholly within one
            // item's payload.
            if (r.type != kSstItem) continue;
            if (kw.begin >= r.payload() && kw.end <= r.end()) items.insert(index);
            ++index;
        }
    }
    return items;
}

StreamMap mapBiff12Part(const Bytes& p, const std::vector<Bytes>& encodings, const std::set<std::uint32_t>& items) {
    StreamMap map;
    map.records = biff12Records(p);
    map.keywordBytes = findAll(p, encodings);
    // Frames the record header and the fields ahead of the text, but not the text itself.
    for (const Range& kw : map.keywordBytes)
        if (const Record* holder = recordAt(map.records, kw.begin)) map.contentFrame.push_back({holder->offset, kw.begin});
    // These starting values keep the comparison after the loop false when no item matches, as in a
    // part without shared strings.
    std::size_t firstItem = p.size(), lastKeywordItem = 0;
    std::uint32_t index = 0;
    for (const Record& r : map.records) {
        if (r.type != kSstItem) continue;
        firstItem = std::min(firstItem, r.offset);
        if (items.count(index++)) lastKeywordItem = r.end();
    }
    if (lastKeywordItem > firstItem && !map.keywordBytes.empty()) map.itemOrder.push_back({firstItem, lastKeywordItem});
    // The item index is the four bytes at payload offset 8, so a cell needs at least 12 bytes to
    // hold one.
    for (const Record& r : map.records)
        if (r.type == kCellIsst && r.length >= 12 && r.end() <= p.size() && items.count(le32(p, r.payload() + 8)))
            map.contentFrame.push_back({r.offset, r.end()});
    return map;
}

std::vector<std::u16string> biff12SharedStrings(const Bytes& sst) {
    std::vector<std::u16string> out;
    for (const Record& r : biff12Records(sst)) {
        if (r.type != kSstItem || r.length < 5 || r.end() > sst.size()) continue;
        // The stored count is capped by the room in the record: with a length of 25, at most (25 -
        // 5) / 2 = 10 characters are read.
        const std::size_t cch = std::min<std::size_t>(le32(sst, r.payload() + 1), (r.length - 5) / 2);
        std::u16string text;
        for (std::size_t i = 0; i < cch; ++i) {
            const std::size_t at = r.payload() + 5 + 2 * i;
            text += static_cast<char16_t>(static_cast<unsigned char>(sst[at]) | (static_cast<unsigned char>(sst[at + 1]) << 8));
        }
        out.push_back(std::move(text));
    }
    return out;
}

std::string biff12RecordName(std::uint32_t type) {
    switch (type) {
        case 0: return "BrtRowHdr";
        case 1: return "BrtCellBlank";
        case 2: return "BrtCellRk";
        case 4: return "BrtCellBool";
        case 5: return "BrtCellReal";
        case 6: return "BrtCellSt";
        case 7: return "BrtCellIsst";
        case 8: return "BrtFmlaString";
        case 9: return "BrtFmlaNum";
        case 19: return "BrtSSTItem";
        case 129: return "BrtBeginSheet";
        case 130: return "BrtEndSheet";
        case 131: return "BrtBeginBook";
        case 132: return "BrtEndBook";
        case 143: return "BrtBeginBundleShs";
        case 144: return "BrtEndBundleShs";
        case 145: return "BrtBeginSheetData";
        case 146: return "BrtEndSheetData";
        case 148: return "BrtWsDim";
        case 153: return "BrtWbProp";
        case 156: return "BrtBundleSh";
        case 159: return "BrtBeginSst";
        case 160: return "BrtEndSst";
        case 39: return "BrtName";
        case 128: return "BrtFileVersion";
        case 135: return "BrtBeginBookViews";
        case 136: return "BrtEndBookViews";
        case 147: return "BrtWsProp";
        case 152: return "BrtSel";
        case 158: return "BrtBookView";
        case 169: return "BrtMergeCell";
        case 133: return "BrtBeginWsViews";
        case 137: return "BrtBeginWsView";
        case 138: return "BrtEndWsView";
        case 134: return "BrtEndWsViews";
        case 355: return "BrtCalcProp";
        case 2071: return "BrtAbsPath15";
        case 663: return "BrtFileRecover";
        case 37: return "BrtACBegin";
        case 38: return "BrtACEnd";
        default: return "rec" + std::to_string(type);
    }
}

}  // namespace mutation
