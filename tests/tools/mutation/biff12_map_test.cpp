/*
 * Builds small BIFF12 parts by hand and checks which of their bytes matter to a keyword. The order
 * of calls counts: biff12KeywordItems first finds the numbers of the shared strings that hold the
 * keyword, and mapBiff12Part then needs those numbers, because a sheet's cell carries only a
 * string's number and not its text.
 */
#include "mutation/biff12_map.h"

#include <gtest/gtest.h>

#include "mutation/keywords.h"

namespace mutation {
namespace {

Bytes le32(std::uint32_t v) {
    Bytes b;
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
}

Bytes rec(std::uint32_t type, const Bytes& payload) { return biff12Header(type, payload.size()) + payload; }

Bytes wide(const std::string& ascii) {
    Bytes b;
    for (char c : ascii) b += Bytes{c, '\0'};
    return b;
}

TEST(Biff12Map, HeadersReadBackAsWritten) {
    // Types below 128 take one byte and larger ones two, while a length takes one byte for every
    // seven bits. So type 7 with length 300 needs 1 + 2 bytes, and 0x3FFF with a 28-bit length
    // needs 2 + 4.
    const struct { std::uint32_t type; std::size_t length; std::size_t headerSize; } cases[] = {
        {0, 0, 2}, {19, 127, 2}, {156, 128, 4}, {0x3FFF, 0x0FFFFFFF, 6}, {7, 300, 3},
    };
    for (const auto& c : cases) {
        const Bytes header = biff12Header(c.type, c.length);
        EXPECT_EQ(header.size(), c.headerSize) << c.type;
        // No payload follows the header, yet the record must still be reported with the length it
        // claims.
        const auto records = biff12Records(header);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, c.type);
        EXPECT_EQ(records[0].length, c.length);
        EXPECT_EQ(records[0].headerSize, c.headerSize);
    }
}

TEST(Biff12Map, FramesTheItemAndTheCellsPointingAtIt) {
    // One zero byte, a four-byte character count and UTF-16 text: 11 bytes of payload, 13 with the
    // header.
    const Bytes firstItem = rec(19, Bytes(1, '\0') + le32(3) + wide("abc"));
    const Bytes sst = rec(159, le32(2) + le32(2)) + firstItem + rec(19, Bytes(1, '\0') + le32(7) + wide("Keyword")) +
                      rec(160, "");
    const auto encodings = keywordEncodings("Keyword", false);
    const auto items = biff12KeywordItems(sst, encodings);
    // Items count from zero, so the second one is number 1.
    EXPECT_EQ(items, std::set<std::uint32_t>{1});

    const StreamMap strings = mapBiff12Part(sst, encodings, items);
    ASSERT_EQ(strings.keywordBytes.size(), 1u);
    // This comes to 3 + 8 + 13 = 24. The item's own header takes two bytes and its zero byte one,
    // which puts the character count at secondItem + 3.
    const std::size_t secondItem = 3 + 8 + firstItem.size();  // BrtBeginSst's type takes two bytes
    EXPECT_TRUE(touchesAny({{secondItem + 3, 1, "?"}}, strings.contentFrame));  // its length
    EXPECT_FALSE(touchesAny({{3 + 8 + 3, 1, "?"}}, strings.contentFrame));      // the first item's
    // Deleting or duplicating an item before the keyword's renumbers it; a copy of
    // the keyword's own item after it does not.
    EXPECT_TRUE(touchesAny({{3 + 8, firstItem.size(), ""}}, strings.itemOrder));
    EXPECT_TRUE(touchesAny({{secondItem, 0, firstItem}}, strings.itemOrder));
    // The closing record is three bytes long, so this insertion falls right behind the keyword's
    // item and leaves its number alone.
    EXPECT_FALSE(touchesAny({{sst.size() - 3, 0, "copy"}}, strings.itemOrder));

    // The last of the three numbers is the string's index. The other cell has its 1 in the first
    // field instead, so reading the wrong field would frame the wrong cell.
    const Bytes pointing = rec(7, le32(0) + le32(0) + le32(1));
    const Bytes other = rec(7, le32(1) + le32(0) + le32(0));
    const Bytes sheet = pointing + other;
    const StreamMap cells = mapBiff12Part(sheet, encodings, items);
    EXPECT_TRUE(cells.keywordBytes.empty());
    EXPECT_TRUE(touchesAny({{0, 1, "?"}}, cells.contentFrame));
    EXPECT_FALSE(touchesAny({{pointing.size() + 2, 1, "?"}}, cells.contentFrame));
}

}  // namespace
}  // namespace mutation
