// The pool every workbook's decoded text is reserved from: shares capped per holder,
// waiting only while others hold what is asked, never a thread on itself.
#include "automation/book/text_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "automation/book/shared_strings.h"

namespace veskaro::automation {
namespace {

TEST(TextPool, SharesAreCappedPerHolderAndGivenBack) {
    TextPool pool(100, 60);
    {
        TextReservation big = pool.reserve(1'000);
        EXPECT_EQ(big.bytes(), 60u);
        big.keep(25);  // a table smaller than its estimate
        EXPECT_EQ(big.bytes(), 25u);
        EXPECT_EQ(pool.inUse(), 25u);
        TextReservation moved = std::move(big);
        EXPECT_EQ(pool.inUse(), 25u);
    }
    EXPECT_EQ(pool.inUse(), 0u);
}

TEST(TextPool, AHolderOnAnotherThreadMakesAShortPoolWaitNotFail) {
    TextPool pool(100, 80);
    auto first = std::make_unique<TextReservation>(pool.reserve(80));
    std::atomic<bool> granted = false;
    std::uint64_t bytes = 0;
    std::thread waiter([&] {
        TextReservation second = pool.reserve(80);
        bytes = second.bytes();
        granted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(granted) << "granted past the pool's capacity";
    first.reset();
    waiter.join();
    // The same share as without the wait: what a workbook reads never depends on timing.
    EXPECT_TRUE(granted);
    EXPECT_EQ(bytes, 80u);
}

TEST(TextPool, AThreadHoldingAShareIsNeverMadeToWaitOnItself) {
    TextPool pool(100, 80);
    TextReservation first = pool.reserve(80);
    TextReservation second = pool.reserve(80);  // would wait forever for `first`
    EXPECT_EQ(second.bytes(), 80u);
}

TEST(SharedStringsBudget, TextAndIndexStayWithinTheReservation) {
    TextPool pool(100, 20);
    SharedStrings table(pool.reserve(20));
    EXPECT_TRUE(table.push_back("abcdef"));  // 6 + 4
    EXPECT_TRUE(table.push_back(""));        // 0 + 4: an empty string costs its index
    EXPECT_FALSE(table.push_back("abc"));    // 3 + 4 would make 21
    EXPECT_TRUE(table.push_back("ab"));      // 2 + 4 makes 20
    EXPECT_EQ(table.cost(), 20u);
    EXPECT_EQ(table.toVector(), (std::vector<std::string>{"abcdef", "", "ab"}));
}

}  // namespace
}  // namespace veskaro::automation
