// The list's sort order: the locale's text order with letter case ignored.
#include <gtest/gtest.h>

#include "app/collation.h"

namespace veskaro::app {
namespace {

struct OrderCase {
    const char* locale;
    const char* a;
    const char* b;
    int expected;
};

const OrderCase kOrders[] = {
    {"en_US", "apple", "Banana", -1},
    {"en_US", "Report.xlsx", "report.XLSX", 0},  // case alone makes no difference
    {"en_US", "résumé", "resume", 1},            // accents do
    {"en_US", "         999", "        1000", -1},  // sizes right-aligned in 12 order by value
    {"en_US", "2026/01/09 10:00:00", "2026/01/10 09:00:00", -1},
    {"ja_JP", "請求書", "請求書", 0},
    {"ja_JP", "abc", "ABD", -1},
    // The POSIX locale would put every capital first; the root rules do not.
    {"en_US_POSIX", "apple", "Banana", -1},
    {"", "apple", "APPLE", 0},
};

TEST(TextCollator, OrdersTextAsTheLocaleDoesIgnoringCase) {
    for (const auto& c : kOrders) {
        const TextCollator collator(c.locale);
        EXPECT_EQ(collator.compare(c.a, c.b), c.expected) << c.locale << ": " << c.a << " vs " << c.b;
        EXPECT_EQ(collator.compare(c.b, c.a), -c.expected) << c.locale << ": " << c.b << " vs " << c.a;
    }
}

TEST(TextCollator, PosixLocaleUsesTheRootRules) {
    EXPECT_EQ(TextCollator("en_US_POSIX").locale(), "");
    EXPECT_EQ(TextCollator("de_DE").locale(), "de_DE");
}

}  // namespace
}  // namespace veskaro::app
