/*
 * Checks that CutToCodePoints counts code points and not bytes: a limit of 2 keeps both three-byte
 * characters of "請求" whole, and a limit of 0 leaves nothing.
 */
#include <gtest/gtest.h>

#include "worker/hit_place.h"

using veskaro::worker::CutToCodePoints;

TEST(HitPlace, TextIsCutAtWholeCodePoints) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string cut;
    };
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abc", 2, "ab"},
        {"請求書 2026", 2, "請求"},
        {"a😀b", 2, "a😀"},  // four bytes, one code point
        {"xyz", 0, ""},
        {"", 3, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CutToCodePoints(c.text, c.limit), c.cut) << c.text << " " << c.limit;
}
