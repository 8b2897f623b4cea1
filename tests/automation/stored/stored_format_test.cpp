// A chunk of cells comes back from its bytes exactly as it went in, whatever its
// texts look like: plain decimals are kept as numbers, and every text that only
// looks like one must still come back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/stored/stored_format.h"

using namespace veskaro::automation::stored;

namespace {

// Texts a cell may give, decimals and near misses alike.
const std::vector<std::string> kTexts = {
    "0", "-0", "7", "-7", "1.5", "1.50", "-0.05", "0.000001", "834512.37", "-99999.99",
    "9999999999999999999",       // the most digits a decimal is kept as
    "99999999999999999999",      // one more: kept as text
    "18446744073709551616",      // past what 64 bits hold
    "007", "00", "1.", ".5", "-", "-.5", "--1", "1.2.3", "+1", "1e5", "1,000", " 1", "1 ", "",
    "０１２", "12:30", "50%", "quetzal", "請求書", std::string("a\0b", 3),
};

CellChunk roundTrip(const CellChunk& chunk) {
    const auto back = DecodeChunk(EncodeChunk(chunk));
    EXPECT_TRUE(back.has_value());
    return back ? *back : CellChunk{};
}

}  // namespace

TEST(StoredChunk, EveryTextComesBackAsItWasGiven) {
    CellChunk chunk;
    chunk.texts = kTexts;
    for (std::uint32_t i = 0; i < kTexts.size(); ++i) chunk.cells.push_back({1, i, i});
    const CellChunk back = roundTrip(chunk);
    ASSERT_EQ(back.texts.size(), kTexts.size());
    for (std::size_t i = 0; i < kTexts.size(); ++i) EXPECT_EQ(back.texts[i], kTexts[i]) << "text " << i;
}

TEST(StoredChunk, CellsComeBackInTheirOrderWhereverTheyAre) {
    // Along a row, a gap, back to an earlier row, far columns and rows, a text used
    // again before and after newer ones, and a first cell that is not A1.
    CellChunk chunk;
    chunk.texts = {"a", "b", "c", "d"};
    chunk.cells = {{5, 3, 0},  {5, 4, 1},         {5, 9, 0},          {6, 0, 2},       {2, 1, 1},
                   {2, 0, 3},  {1048575, 16383, 3}, {0, 0, 0},         {4294967295u, 4294967295u, 2}};
    const CellChunk back = roundTrip(chunk);
    ASSERT_EQ(back.cells.size(), chunk.cells.size());
    for (std::size_t i = 0; i < chunk.cells.size(); ++i) {
        EXPECT_EQ(back.cells[i].row, chunk.cells[i].row) << "cell " << i;
        EXPECT_EQ(back.cells[i].column, chunk.cells[i].column) << "cell " << i;
        EXPECT_EQ(back.cells[i].text, chunk.cells[i].text) << "cell " << i;
    }
}

TEST(StoredChunk, DecimalsTakeLessThanTheirDigits) {
    CellChunk digits, words;
    for (int i = 0; i < 1000; ++i) {
        digits.texts.push_back(std::to_string(100000 + i * 7919) + ".25");
        words.texts.push_back(std::string(digits.texts.back().size(), 'x') + std::to_string(i));
    }
    EXPECT_LT(EncodeChunk(digits).size() * 10, EncodeChunk(words).size() * 7);
}

TEST(StoredChunk, DamagedBytesAreRefused) {
    CellChunk chunk;
    chunk.texts = {"1.25", "total"};
    chunk.cells = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}};
    const std::string bytes = EncodeChunk(chunk);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(DecodeChunk(std::string_view(bytes).substr(0, cut)).has_value()) << "cut at " << cut;
    std::string longer = bytes + '\0';
    EXPECT_FALSE(DecodeChunk(longer).has_value());
    // A decimal's scale past what its digits can have.
    std::string badScale = bytes;
    badScale[2] = static_cast<char>(25 << 2 | 1);  // the first text's head: tag, count, head
    EXPECT_FALSE(DecodeChunk(badScale).has_value());
}
