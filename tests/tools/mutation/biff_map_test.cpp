#include "mutation/biff_map.h"

#include <gtest/gtest.h>

#include "mutation/keywords.h"

namespace mutation {
namespace {

Bytes le(std::uint32_t v, int width) {
    Bytes b;
    for (int i = 0; i < width; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

Bytes rec(std::uint16_t type, const Bytes& payload) { return le(type, 2) + le(payload.size(), 2) + payload; }

// A workbook stream with one sheet: its second shared string starts in the SST
// record as UTF-16 and goes on, 8-bit, in a CONTINUE record that holds the keyword;
// the sheet has one cell pointing at each string.
struct Fixture {
    Bytes stream;
    std::size_t boundSheetType = 0, firstStringLength = 0, secondStringLength = 0, continueFlag = 0,
                keywordAt = 0, cellOfSecond = 0, cellOfFirst = 0, globalsEof = 0;

    Fixture() {
        const Bytes bof = rec(0x0809, le(0x0600, 2) + Bytes(14, '\0'));
        const Bytes first = le(3, 2) + Bytes(1, '\0') + "abc";
        const Bytes secondHead = le(9, 2) + Bytes(1, '\1') + Bytes("x\0x\0", 4);
        const Bytes sst = rec(0x00FC, le(2, 4) + le(2, 4) + first + secondHead);
        const Bytes cont = rec(0x003C, Bytes(1, '\0') + "Keyword");
        const Bytes eof = rec(0x000A, "");
        Bytes boundSheet = rec(0x0085, le(0, 4) + Bytes(2, '\0') + le(2, 1) + Bytes(1, '\0') + "S1");
        const std::size_t sheetAt = bof.size() + boundSheet.size() + sst.size() + cont.size() + eof.size();
        boundSheet = rec(0x0085, le(sheetAt, 4) + Bytes(2, '\0') + le(2, 1) + Bytes(1, '\0') + "S1");
        stream = bof + boundSheet + sst + cont + eof;
        boundSheetType = bof.size() + 4 + 5;
        firstStringLength = bof.size() + boundSheet.size() + 4 + 8;
        secondStringLength = firstStringLength + first.size();
        continueFlag = bof.size() + boundSheet.size() + sst.size() + 4;
        keywordAt = continueFlag + 1;
        globalsEof = sheetAt - eof.size();
        stream += bof;
        cellOfSecond = stream.size();
        stream += rec(0x00FD, le(0, 2) + le(0, 2) + le(0, 2) + le(1, 4));
        cellOfFirst = stream.size();
        stream += rec(0x00FD, le(1, 2) + le(0, 2) + le(0, 2) + le(0, 4));
        stream += eof;
    }
};

TEST(BiffMap, FindsTheKeywordInAContinuedSharedString) {
    const Fixture f;
    const StreamMap map = mapBiffStream(f.stream, keywordEncodings("Keyword", true));
    ASSERT_EQ(map.keywordBytes.size(), 1u);
    EXPECT_EQ(map.keywordBytes[0].begin, f.keywordAt);
    EXPECT_EQ(map.records.size(), 9u);
}

// The frame is what a mutation may change to alter the content legitimately: the
// string's length and option bytes, the cell that points at it, the sheet's type.
// Everything else is damage the reader is to notice.
TEST(BiffMap, FramesTheStringTheCellAndTheSheetType) {
    const Fixture f;
    const StreamMap map = mapBiffStream(f.stream, keywordEncodings("Keyword", true));
    struct Case {
        const char* what;
        std::size_t at;
        bool framed;
    } cases[] = {
        {"second string's length", f.secondStringLength, true},
        {"its option byte", f.secondStringLength + 2, true},
        {"its continuation option byte", f.continueFlag, true},
        {"the CONTINUE record's length", f.continueFlag - 2, true},
        {"the cell pointing at it", f.cellOfSecond + 13, true},
        {"that cell's record type", f.cellOfSecond, true},
        {"the sheet entry's type", f.boundSheetType, true},
        {"first string's length", f.firstStringLength, false},
        {"the other cell", f.cellOfFirst + 10, false},
        {"the globals' EOF", f.globalsEof, false},
        {"the sheet entry's offset", f.boundSheetType - 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(touchesAny({{c.at, 1, "?"}}, map.contentFrame), c.framed) << c.what;
}

}  // namespace
}  // namespace mutation
