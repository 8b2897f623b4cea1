#include <gtest/gtest.h>

#include "rules/result_text.h"

using namespace veskaro::rules;

TEST(ResultText, SizeIsRightAlignedInTwelveCharacters) {
    struct Case {
        std::int32_t size;
        std::string text;
    };
    const Case cases[] = {
        {0, "           0"},
        {999, "         999"},
        {1000, "        1000"},
        {2147483647, "  2147483647"},
        {-2147483647 - 1, " -2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(SizeText(c.size), c.text);
    // Sizes of 2 GiB and more show their low 32 bits as a signed number.
    EXPECT_EQ(LowSize32(2147483648ull), -2147483647 - 1);
    EXPECT_EQ(LowSize32(4294967296ull + 5), 5);
    // Fixed width makes text order numeric order.
    EXPECT_LT(SizeText(999), SizeText(1000));
}

TEST(ResultText, TimeHasLeadingZerosAndNoMilliseconds) {
    EXPECT_EQ(TimeText({2012, 12, 20, 9, 5, 7}), "2012/12/20 09:05:07");
    EXPECT_EQ(TimeText({2026, 1, 2, 23, 59, 0}), "2026/01/02 23:59:00");
}
