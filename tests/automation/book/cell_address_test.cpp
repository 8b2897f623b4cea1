// One A1 parser reads both what a user types into the facade and what a part stores;
// the two differ only in the syntax each allows.
#include "automation/book/cell_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veskaro::automation {
namespace {

struct Case {
    std::string ref;
    std::optional<CellPosition> sheet;   // under kSheetA1
    std::optional<CellPosition> stored;  // under kStoredA1
};

std::optional<CellPosition> parse(const std::string& ref, const A1Syntax& syntax) {
    CellPosition at;
    if (!ParseA1(ref, syntax, at)) return std::nullopt;
    return at;
}

TEST(CellAddress, SheetAndStoredSyntaxesReadTheSameCellsWithinTheSheet) {
    const Case cases[] = {
        {"A1", CellPosition{1, 1}, CellPosition{1, 1}},
        {"b5", CellPosition{5, 2}, CellPosition{5, 2}},
        {"XFD1048576", CellPosition{1'048'576, 16'384}, CellPosition{1'048'576, 16'384}},
        {"$B$5", CellPosition{5, 2}, std::nullopt},       // marks only where a user types
        {"$B5", CellPosition{5, 2}, std::nullopt},
        {"XFE1", std::nullopt, CellPosition{1, 16'385}},  // past the sheet: a part says so, the facade refuses
        {"A1048577", std::nullopt, CellPosition{1'048'577, 1}},
        {"ZZZZ4294967295", std::nullopt, CellPosition{4'294'967'295u, 475'254}},
        {"AAAAA1", std::nullopt, std::nullopt},           // five letters
        {"A4294967296", std::nullopt, std::nullopt},      // past 32 bits
        {"A000000000000001", CellPosition{1, 1}, CellPosition{1, 1}},  // sixteen characters
        {"A0000000000000001", CellPosition{1, 1}, std::nullopt},
        {"A0", std::nullopt, std::nullopt},
        {"A", std::nullopt, std::nullopt},
        {"1", std::nullopt, std::nullopt},
        {"A1B", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"Ä1", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.ref, kSheetA1), c.sheet) << c.ref;
        EXPECT_EQ(parse(c.ref, kStoredA1), c.stored) << c.ref;
    }
}

TEST(CellAddress, ColumnLettersAreTheParsersInverse) {
    for (std::uint32_t column : {1u, 26u, 27u, 702u, 703u, 16'384u}) {
        CellPosition at;
        ASSERT_TRUE(ParseA1(ColumnLetters(column) + "1", kSheetA1, at)) << column;
        EXPECT_EQ(at.column, column);
    }
}

}  // namespace
}  // namespace veskaro::automation
