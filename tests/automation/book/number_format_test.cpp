// A date, time or percentage cell is found by what the formula bar shows for it, so
// the format kinds and the texts must be the bar's own, to the digit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "automation/book/cell_formats.h"
#include "automation/book/number_format.h"

using namespace veskaro::automation;

// The ranges include both ends and follow on without a gap from 0 to 400, so each id in that span
// is checked once. Id 22 stands alone as a Date between two runs of other kinds.
TEST(NumberFormat, BuiltInIdsByKind) {
    const struct {
        std::uint32_t first, last;
        ValueFormat kind;
    } ranges[] = {
        {0, 8, ValueFormat::General},   {9, 10, ValueFormat::Percent}, {11, 13, ValueFormat::General},
        {14, 17, ValueFormat::Date},    {18, 21, ValueFormat::Time},   {22, 22, ValueFormat::Date},
        {23, 26, ValueFormat::General}, {27, 36, ValueFormat::Date},   {37, 44, ValueFormat::General},
        {45, 47, ValueFormat::Time},    {48, 49, ValueFormat::General}, {50, 58, ValueFormat::Date},
        {59, 400, ValueFormat::General},
    };
    for (const auto& r : ranges)
        for (std::uint32_t id = r.first; id <= r.last; ++id) EXPECT_EQ(BuiltInFormat(id), r.kind) << id;
}

// A code with both date and time parts counts as a Date, as "yyyy/m/d h:mm" does, and m takes its
// meaning from its neighbours. Quoted, escaped and bracketed text does not count as date letters,
// except for elapsed units such as [h]. A quote or bracket left open, a lone backslash and an
// empty code must all end as General.
TEST(NumberFormat, CodesByKind) {
    const struct {
        const char* code;
        ValueFormat kind;
    } cases[] = {
        {"General", ValueFormat::General},
        {"0.00", ValueFormat::General},
        {"#,##0", ValueFormat::General},
        {"0.00E+00", ValueFormat::General},         // an exponent, not the era
        {"##0.0e-0", ValueFormat::General},
        {"\"$\"#,##0_);\\(\"$\"#,##0\\)", ValueFormat::General},
        {"_(* #,##0_);_(* \\(#,##0\\)", ValueFormat::General},
        {"[Red]#,##0;[Blue]-#,##0", ValueFormat::General},
        {"0.0 \"days\"", ValueFormat::General},    // letters in quotes are shown, not read
        {"0\\h", ValueFormat::General},
        {"@", ValueFormat::General},
        {"yyyy/m/d", ValueFormat::Date},
        {"yyyy\"年\"m\"月\"d\"日\"", ValueFormat::Date},
        {"[$-411]ggge\"年\"m\"月\"d\"日\"", ValueFormat::Date},
        {"ge.m.d", ValueFormat::Date},
        {"mmm-yy", ValueFormat::Date},
        {"MMMM", ValueFormat::Date},               // m alone is a month
        {"dddd", ValueFormat::Date},
        {"yyyy/m/d h:mm", ValueFormat::Date},
        {"m/d/yyyy h:mm AM/PM", ValueFormat::Date},
        {"h:mm:ss", ValueFormat::Time},
        {"H:MM", ValueFormat::Time},               // m after h is minutes
        {"mm:ss", ValueFormat::Time},              // m before s is minutes
        {"h:mm AM/PM", ValueFormat::Time},
        {"h:mm a/p", ValueFormat::Time},
        {"[h]:mm:ss", ValueFormat::Time},
        {"[mm]:ss", ValueFormat::Time},
        {"[ss].00", ValueFormat::Time},
        {"h\"時\"mm\"分\"", ValueFormat::Time},
        {"0%", ValueFormat::Percent},
        {"0.00%;[Red]-0.00%", ValueFormat::Percent},
        {"0.0;yyyy", ValueFormat::General},        // the first section decides
        {"yyyy;0%", ValueFormat::Date},
        {"\"unclosed", ValueFormat::General},
        {"[unclosed yyyy", ValueFormat::General},
        {"\\", ValueFormat::General},
        {"", ValueFormat::General},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatOfCode(c.code), c.kind) << c.code;
}

// An empty text means the value has no date, time or percentage form: General cells, negative
// dates and times, days past the calendar's end, NaN and infinity. A negative percentage is still
// valid.
TEST(NumberFormat, FormulaBarTexts) {
    using enum ValueFormat;
    // The two systems number the same day 1462 apart: 45383 from 1900 and 43921 from 1904 are both
    // 2024/4/1. The last day, 2958465 from 1900, is therefore 2957003 from 1904, and 2957004
    // already gives an empty text.
    const auto y1900 = DateSystem::From1900, y1904 = DateSystem::From1904;
    // The fraction is a share of 86400 seconds: 0.5625 is 13.5 hours, or 13:30:00, and 32700
    // seconds are 9:05:00. Rounding to the second can carry into the date: 45383.99999999 is under
    // a millisecond short of midnight and reads 2024/4/2. A Date at midnight drops its time, while
    // a Time of 45383 keeps 0:00:00. For percentages, 0.07 times 100 is slightly above 7 in a
    // double, yet the text must be 7%.
    const struct {
        double value;
        ValueFormat kind;
        DateSystem system;
        const char* text;
    } cases[] = {
        {45383, Date, y1900, "2024/4/1"},
        {43921, Date, y1904, "2024/4/1"},
        {0, Date, y1904, "1904/1/1"},
        {1, Date, y1900, "1900/1/1"},
        {59, Date, y1900, "1900/2/28"},
        {60, Date, y1900, "1900/2/29"},            // the day the spreadsheet keeps
        {61, Date, y1900, "1900/3/1"},
        {0, Date, y1900, "1900/1/0"},
        {2958465, Date, y1900, "9999/12/31"},
        {2958466, Date, y1900, ""},                // past the last day
        {2957004, Date, y1904, ""},
        {-1, Date, y1900, ""},
        {45383.5625, Date, y1900, "2024/4/1 13:30:00"},
        {45383.0000001, Date, y1900, "2024/4/1"},  // rounded to the second: midnight
        {45383.99999999, Date, y1900, "2024/4/2"},
        {0.5625, Time, y1900, "13:30:00"},
        {32700.0 / 86400, Time, y1900, "9:05:00"},
        {0, Time, y1900, "0:00:00"},
        {1.5625, Time, y1900, "1900/1/1 13:30:00"},  // a day or more shows its date
        {45383, Time, y1900, "2024/4/1 0:00:00"},
        {-0.25, Time, y1900, ""},
        {0.5, Percent, y1900, "50%"},
        {0.125, Percent, y1900, "12.5%"},
        {0.07, Percent, y1900, "7%"},
        {-0.5, Percent, y1900, "-50%"},
        {1, Percent, y1900, "100%"},
        {1e20, Percent, y1900, "1E+22%"},
        {45383, General, y1900, ""},
        {std::numeric_limits<double>::quiet_NaN(), Date, y1900, ""},
        {std::numeric_limits<double>::infinity(), Percent, y1900, ""},
        {1e300, Date, y1900, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormulaBarText(c.value, c.kind, c.system), c.text) << c.value << " kind " << int(c.kind);
}

// A style's index is its place in the order of addStyle calls, and it holds a format id whose
// definition may come later. Kinds can therefore be settled only in build, once the definitions
// are in.
TEST(CellFormats, StylesNameBuiltInOrDefinedFormats) {
    CellFormatsBuilder builder;
    ASSERT_TRUE(builder.addStyle(0));    // General
    ASSERT_TRUE(builder.addStyle(164));  // defined after the style that names it
    ASSERT_TRUE(builder.addStyle(14));   // built in, but defined anew below
    ASSERT_TRUE(builder.addStyle(9));
    ASSERT_TRUE(builder.addStyle(200));  // defined nowhere: general
    ASSERT_TRUE(builder.addFormat(164, "h:mm"));
    ASSERT_TRUE(builder.addFormat(14, "0.00"));
    const CellFormats formats = builder.build(DateSystem::From1904);
    EXPECT_TRUE(formats.any());
    EXPECT_EQ(formats.of(0), ValueFormat::General);
    EXPECT_EQ(formats.of(1), ValueFormat::Time);
    // Style 2 names id 14, a Date when built in, but the file's own "0.00" for that id takes
    // precedence and makes it General.
    EXPECT_EQ(formats.of(2), ValueFormat::General);
    EXPECT_EQ(formats.of(3), ValueFormat::Percent);
    EXPECT_EQ(formats.of(4), ValueFormat::General);
    // Five styles were added, so 4 is the last valid index; 5 and far larger ones must give
    // General and not read beyond the list.
    EXPECT_EQ(formats.of(5), ValueFormat::General);       // past the list
    EXPECT_EQ(formats.of(0xFFFFFF), ValueFormat::General);
    EXPECT_EQ(formats.dates, DateSystem::From1904);
    // With no styles there is nothing to format, so any() is false, where the Time and Percent
    // styles above made it true.
    EXPECT_FALSE(CellFormatsBuilder().build(DateSystem::From1900).any());
}

TEST(CellFormats, StopsAtItsLimits) {
    CellFormatsBuilder builder;
    // Styles are counted by position, not by distinct id: the same id 14 fills the list up to the
    // limit, and one more is refused.
    for (std::size_t i = 0; i < kMaxCellStyles; ++i) ASSERT_TRUE(builder.addStyle(14));
    EXPECT_FALSE(builder.addStyle(14));
    // Formats are counted by distinct id. Ids from 0 up to one below the limit fill the table, so
    // the next new id is refused, while id 5, already in it, can still be given another code.
    for (std::uint32_t i = 0; i < kMaxNumberFormats; ++i) ASSERT_TRUE(builder.addFormat(i, "0"));
    EXPECT_FALSE(builder.addFormat(kMaxNumberFormats, "0"));
    EXPECT_TRUE(builder.addFormat(5, "0%"));  // defining a known id anew adds nothing
}
