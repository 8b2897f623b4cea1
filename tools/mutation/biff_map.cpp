/*
 * Splits a BIFF stream into records, follows the shared strings across record boundaries, and
 * collects the ranges that frame a keyword. mapBiffStream drives it: sstSegments picks the
 * payloads that make up the string table, SstWalk turns them into strings described by stream
 * offsets, and keyword hits are matched against those offsets. Strings that match give indices,
 * which lead to the label cells and from there to the sheet entries. Since everything is kept as
 * offsets into the one stream, the ranges can be compared and framed directly.
 */
#include "biff_map.h"

#include <algorithm>
#include <set>

namespace mutation {

namespace {

constexpr std::uint32_t kBof = 0x0809, kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C,
                        kLabelSst = 0x00FD, kString = 0x0207;

// Little-endian, at most four bytes wide; the caller checks the bounds.
std::uint32_t le(const Bytes& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// A shared string kept as stream ranges rather than text. chars and wide grow together, one entry
// per piece, because the width may change where a string crosses into the next record.
struct SstString {
    std::vector<Range> header;  // length, options and continuation option bytes
    std::vector<Range> chars;
    std::vector<bool> wide;  // per piece of chars: UTF-16 or 8-bit
};

// Walks the shared strings across the SST record and its CONTINUE records; a string's
// characters resume after a boundary behind one fresh option byte.
class SstWalk {
public:
    // The first segment opens with eight bytes ahead of the first string; run() checks that they
    // are there before it reads on.
    SstWalk(const Bytes& s, std::vector<Range> segments) : s_(s), segs_(std::move(segments)) {
        if (!segs_.empty()) pos_ = segs_[0].begin + 8;
    }

    // Reads strings until the data ends or the cap of four million is reached. A string cut off in
    // its fields is dropped, while one cut off in its characters or trailing data is kept with the
    // pieces found so far.
    std::vector<SstString> run() {
        std::vector<SstString> strings;
        if (segs_.empty() || segs_[0].end < segs_[0].begin + 8) return strings;
        while (strings.size() < 4'000'000 && more()) {
            SstString str;
            std::uint32_t cch = 0, flags = 0, runs = 0, ext = 0;
            if (!value(2, str.header, cch) || !value(1, str.header, flags)) break;
            // The optional fields come in this order, ahead of the characters: bit 8 adds a
            // two-byte run count, bit 4 a four-byte size of extra data.
            if ((flags & 8) && !value(2, str.header, runs)) break;
            if ((flags & 4) && !value(4, str.header, ext)) break;
            if (!characters(cch, flags & 1, str)) { strings.push_back(std::move(str)); break; }
            // Four bytes per run and the extra data follow the characters. They must be stepped
            // over to reach the next string, and their ranges are not kept.
            std::vector<Range> skipped;
            if (!take(4ull * runs, skipped) || !take(ext, skipped)) { strings.push_back(std::move(str)); break; }
            strings.push_back(std::move(str));
        }
        return strings;
    }

private:
    // Moves to the next segment that has bytes left, passing over empty ones. Once it returns
    // false, k_ is past the last segment, so the walk must stop there.
    bool more() {
        while (pos_ >= segs_[k_].end) {
            if (++k_ >= segs_.size()) return false;
            pos_ = segs_[k_].begin;
        }
        return true;
    }
    // Consumes n bytes, adding one range per segment touched. No option byte is expected at a
    // boundary here; only character data has one, which is why characters() does its own crossing.
    bool take(std::size_t n, std::vector<Range>& into) {
        while (n > 0) {
            if (!more()) return false;
            const std::size_t m = std::min(n, segs_[k_].end - pos_);
            into.push_back({pos_, pos_ + m});
            pos_ += m;
            n -= m;
        }
        return true;
    }
    // Gathers a little-endian number even when its bytes are split between two segments, and
    // records its ranges only if all of it was there.
    bool value(int width, std::vector<Range>& into, std::uint32_t& v) {
        std::vector<Range> got;
        if (!take(width, got)) return false;
        v = 0;
        int shift = 0;
        for (const Range& r : got)
            for (std::size_t i = r.begin; i < r.end; ++i, shift += 8) v |= le(s_, i, 1) << shift;
        into.insert(into.end(), got.begin(), got.end());
        return true;
    }
    // Counts in characters, not bytes. Example: ten 8-bit characters with four bytes left in the
    // segment give a piece of 4; if the next option byte is 1, the other 6 take 12 bytes as a wide
    // piece.
    bool characters(std::size_t remaining, bool high, SstString& str) {
        while (remaining > 0) {
            if (pos_ >= segs_[k_].end) {
                if (++k_ >= segs_.size()) return false;
                pos_ = segs_[k_].begin;
                std::uint32_t flag = 0;
                if (!value(1, str.header, flag)) return false;
                high = flag & 1;
            }
            const std::size_t unit = high ? 2 : 1;
            const std::size_t m = std::min(remaining, (segs_[k_].end - pos_) / unit);
            // A single byte left over cannot hold a wide character, so the walk goes on to the
            // next segment.
            if (m == 0) { pos_ = segs_[k_].end; continue; }
            str.chars.push_back({pos_, pos_ + m * unit});
            str.wide.push_back(high);
            pos_ += m * unit;
            remaining -= m;
        }
        return true;
    }

    const Bytes& s_;
    std::vector<Range> segs_;
    std::size_t k_ = 0;
    std::size_t pos_ = 0;
};

// Takes the first SST record and the CONTINUE records directly behind it; another type ends the
// run. Segments are clipped to the stream, since a record's stated length may reach beyond it, and
// holders gets the matching records in the same order.
std::vector<Range> sstSegments(const Bytes& s, const std::vector<Record>& records, std::vector<Record>& holders) {
    std::vector<Range> segs;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].type != kSst) continue;
        for (std::size_t j = i; j < records.size() && (j == i || records[j].type == kContinue); ++j) {
            segs.push_back({records[j].payload(), std::min(records[j].end(), s.size())});
            holders.push_back(records[j]);
        }
        break;
    }
    return segs;
}

bool inside(const Range& inner, const Range& outer) { return inner.begin >= outer.begin && inner.end <= outer.end; }

// The sheet entry's type byte (worksheet, chart, macro sheet) of the substream that
// holds `offset`: turning a worksheet into a chart legitimately hides its cells.
void frameSheetType(const Bytes& s, const std::vector<Record>& records, std::size_t offset, std::vector<Range>& frame) {
    // The last BOF at or before the offset starts the substream, and a sheet entry belongs to it
    // when its first four bytes hold that BOF's stream position.
    std::size_t bof = Bytes::npos;
    for (const Record& r : records) {
        if (r.offset > offset) break;
        if (r.type == kBof) bof = r.offset;
    }
    if (bof == Bytes::npos) return;
    for (const Record& r : records)
        if (r.type == kBoundSheet && r.length >= 6 && r.end() <= s.size() && le(s, r.payload(), 4) == bof)
            frame.push_back({r.payload() + 5, r.payload() + 6});
}

}  // namespace

// Each record has a four-byte header, two bytes of type and two of length, so the walk always
// advances. The last record may claim more bytes than the stream has; callers check end() before
// reading fields.
std::vector<Record> biffRecords(const Bytes& stream) {
    std::vector<Record> records;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        Record r{at, 4, le(stream, at, 2), le(stream, at + 2, 2)};
        records.push_back(r);
        at = r.end();
    }
    return records;
}

StreamMap mapBiffStream(const Bytes& s, const std::vector<Bytes>& keywordEncodings) {
    StreamMap map;
    map.records = biffRecords(s);
    map.keywordBytes = findAll(s, keywordEncodings);
    std::vector<Record> sstHolders;
    const std::vector<SstString> strings = SstWalk(s, sstSegments(s, map.records, sstHolders)).run();

    std::set<std::uint32_t> items;
    for (const Range& kw : map.keywordBytes) {
        bool inSst = false;
        // The hit must fit in one piece of characters. The string's index is its position in the
        // walk, the same number that label cells store.
        for (std::uint32_t i = 0; i < strings.size() && !inSst; ++i)
            for (const Range& c : strings[i].chars)
                if (inside(kw, c)) {
                    inSst = true;
                    items.insert(i);
                    map.contentFrame.insert(map.contentFrame.end(), strings[i].header.begin(), strings[i].header.end());
                    // The header of the SST or CONTINUE record around the hit belongs to the frame
                    // too, as its length decides where the characters stop.
                    if (const Record* holder = recordAt(sstHolders, kw.begin))
                        map.contentFrame.push_back({holder->offset, holder->payload()});
                    break;
                }
        if (inSst) continue;
        const Record* holder = recordAt(map.records, kw.begin);
        if (!holder) continue;
        map.contentFrame.push_back({holder->offset, kw.begin});
        // A STRING record carries the result of the formula before it, so the preceding record is
        // framed whole. The check against front() keeps holder - 1 inside the vector.
        if (holder->type == kString && holder != &map.records.front()) {
            const Record& formula = *(holder - 1);
            map.contentFrame.push_back({formula.offset, formula.end()});
        }
        frameSheetType(s, map.records, holder->offset, map.contentFrame);
    }
    // The string index is the four bytes at payload offset 6, hence the minimum length of 10. This
    // pass runs last because items must be complete.
    for (const Record& r : map.records)
        if (r.type == kLabelSst && r.length >= 10 && r.end() <= s.size() && items.count(le(s, r.payload() + 6, 4))) {
            map.contentFrame.push_back({r.offset, r.end()});
            frameSheetType(s, map.records, r.offset, map.contentFrame);
        }
    return map;
}

std::vector<std::u16string> biffSharedStrings(const Bytes& s) {
    const std::vector<Record> records = biffRecords(s);
    std::vector<Record> holders;
    std::vector<std::u16string> out;
    // An 8-bit piece stores just the low byte of each UTF-16 unit, so its bytes widen to code
    // units unchanged.
    for (const SstString& str : SstWalk(s, sstSegments(s, records, holders)).run()) {
        std::u16string text;
        for (std::size_t p = 0; p < str.chars.size(); ++p)
            for (std::size_t i = str.chars[p].begin; i < str.chars[p].end; i += str.wide[p] ? 2 : 1)
                text += static_cast<char16_t>(str.wide[p] ? le(s, i, 2) : le(s, i, 1));
        out.push_back(std::move(text));
    }
    return out;
}

std::string biffRecordName(std::uint32_t type) {
    switch (type) {
        case 0x0809: return "BOF";
        case 0x000A: return "EOF";
        case 0x0085: return "BOUNDSHEET";
        case 0x00FC: return "SST";
        case 0x00FF: return "EXTSST";
        case 0x003C: return "CONTINUE";
        case 0x00FD: return "LABELSST";
        case 0x0204: return "LABEL";
        case 0x00D6: return "RSTRING";
        case 0x0207: return "STRING";
        case 0x0006: return "FORMULA";
        case 0x0203: return "NUMBER";
        case 0x027E: return "RK";
        case 0x00BD: return "MULRK";
        case 0x0201: return "BLANK";
        case 0x00BE: return "MULBLANK";
        case 0x0208: return "ROW";
        case 0x020B: return "INDEX";
        case 0x0200: return "DIMENSIONS";
        case 0x00D7: return "DBCELL";
        case 0x0042: return "CODEPAGE";
        case 0x002F: return "FILEPASS";
        case 0x0018: return "NAME";
        case 0x0031: return "FONT";
        case 0x00E0: return "XF";
        case 0x041E: return "FORMAT";
        case 0x00EC: return "MSODRAWING";
        case 0x00EB: return "MSODRAWINGGROUP";
        case 0x005D: return "OBJ";
        case 0x01B6: return "TXO";
        case 0x001C: return "NOTE";
        case 0x0017: return "EXTERNSHEET";
        case 0x01AE: return "SUPBOOK";
        case 0x003D: return "WINDOW1";
        case 0x023E: return "WINDOW2";
        case 0x0014: return "HEADER";
        case 0x0015: return "FOOTER";
        case 0x00E5: return "MERGEDCELLS";
        case 0x0221: return "ARRAY";
        case 0x04BC: return "SHRFMLA";
        case 0x0092: return "PALETTE";
        case 0x0293: return "STYLE";
        case 0x0008: return "ROW2";
        case 0x007D: return "COLINFO";
        // Unlisted types print as four hex digits: 0x0862 becomes "0x0862".
        default: {
            static const char* hex = "0123456789ABCDEF";
            std::string name = "0x";
            for (int shift = 12; shift >= 0; shift -= 4) name += hex[(type >> shift) & 15];
            return name;
        }
    }
}

}  // namespace mutation
