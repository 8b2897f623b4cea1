// Keyword search through the facade: containment ignoring letter case (each character
// lowered on its own) and width, wildcards read as the spreadsheet's Find reads them,
// within one cell's text only. Both ways the engine answers a
// find (with the keywords given beforehand as hints, and without) must agree.
#include <gtest/gtest.h>

#include <optional>

#include "automation/excel/application.h"
#include "automation/excel/find_index.h"
#include "automation/open/open_book.h"
#include "tests/support/hostile_books.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xlsx_fixture.h"

namespace veskaro::automation {
namespace {

struct Hit {
    int row;
    int column;
};

struct FindCase {
    const char* sheet;
    const char* keyword;
    std::optional<Hit> expected;
};

const FindCase kFindCases[] = {
    {"Plain", "TOTAL", Hit{2, 2}},
    {"Plain", "total", Hit{2, 2}},
    {"Plain", "GrAnD tOtAl", Hit{2, 2}},
    {"Plain", "", std::nullopt},
    {"Plain", "totals", std::nullopt},
    {"Plain", "ÄRGER", Hit{3, 1}},
    {"Plain", "ПРИВЕТ", Hit{4, 1}},
    {"Plain", "42", Hit{5, 3}},
    {"Split", "total", std::nullopt},
    {"Split", "to", Hit{1, 1}},
    {"Split", "TAL", Hit{1, 2}},
    {"Rich", "TOTAL", Hit{1, 1}},
    {"Formula", "concat", Hit{1, 1}},
    {"Formula", "total", Hit{1, 1}},
    {"Formula", "true", Hit{2, 1}},
    {"Plain", "gr*tal", Hit{2, 2}},
    {"Plain", "ＴＯＴＡＬ", Hit{2, 2}},
    {"Plain", "*", Hit{2, 2}},       // the first cell that holds anything
    {"Plain", "4?", Hit{5, 3}},
    {"Plain", "4??", std::nullopt},
    {"Split", "to*al", std::nullopt},  // the parts of a keyword are in one cell too
    {"Formula", "~t~o~t~a~l", Hit{1, 1}},
};

std::filesystem::path findBook(const fixtures::TempDir& dir) {
    fixtures::XlsxFixture book;
    book.sheet("Plain").text("B2", "Grand total").text("A3", "Ärger").text("A4", "Привет мир").number("C5", 42)
        .sheet("Split").text("A1", "to").text("B1", "tal")
        .sheet("Rich").richText("A1", {{"To", true}, {"tal"}})
        .sheet("Formula").formula("A1", "=CONCAT(\"TOT\",\"AL\")", std::string("TOTAL")).boolean("A2", true);
    const auto path = dir.file("find.xlsx");
    if (!book.save(path)) ADD_FAILURE() << book.error();
    return path;
}

int sheetIndex(Workbook& book, const std::string& name) {
    for (int i = 1; i <= book.sheets().count(); ++i)
        if (book.sheets().item(i).Name() == name) return i;
    return 0;
}

class OoxmlFind : public ::testing::TestWithParam<bool> {};

TEST_P(OoxmlFind, KeywordContainmentWithinOneCell) {
    const bool withHints = GetParam();
    fixtures::TempDir dir;
    const auto path = findBook(dir);
    auto app = Application::Create();
    if (withHints) {
        std::vector<std::string> hints;
        for (const auto& c : kFindCases) hints.push_back(c.keyword);
        app->setFindHints(hints);
    }
    Workbook& book = app->WorkBooks().Open(path.string());
    for (const auto& c : kFindCases) {
        SCOPED_TRACE(std::string(c.sheet) + " / \"" + c.keyword + "\"");
        const int index = sheetIndex(book, c.sheet);
        ASSERT_NE(index, 0);
        const auto hit = book.sheets().item(index).cells().find(c.keyword);
        ASSERT_EQ(hit.has_value(), c.expected.has_value());
        if (hit) {
            EXPECT_EQ(hit->Row(), c.expected->row);
            EXPECT_EQ(hit->Column(), c.expected->column);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, OoxmlFind, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithHints" : "WithoutHints"; });

TEST(OoxmlFindOpen, WhatCannotBeOpenedThrowsTheAutomationError) {
    fixtures::TempDir dir;
    auto app = Application::Create();
    EXPECT_THROW(app->WorkBooks().Open(dir.file("missing.xlsx").string()), EOleSysError);
    EXPECT_EQ(app->WorkBooks().Count(), 0);
}

// Counts how often a sheet's cells are read.
class CountingReader : public BookReader {
public:
    explicit CountingReader(BookReader& inner) : inner_(inner) {}
    int scans = 0;
    const std::vector<SheetEntry>& sheets() const override { return inner_.sheets(); }
    Result<const SharedStrings*> sharedStrings() override { return inner_.sharedStrings(); }
    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) override {
        ++scans;
        return inner_.scanCells(sheet, visitor);
    }
    std::size_t cellSource(std::size_t sheet) const override { return inner_.cellSource(sheet); }
    SheetShapes shapes(std::size_t sheet) override { return inner_.shapes(sheet); }

private:
    BookReader& inner_;
};

TEST(OoxmlFindMany, EveryKeywordOfAHundredAndMoreIsFoundInOnePassPerSixtyFour) {
    fixtures::TempDir dir;
    fixtures::XlsxFixture book;
    book.sheet("Big");
    std::vector<std::string> keywords;
    for (int i = 0; i < 135; ++i) keywords.push_back("key-" + std::to_string(1000 + i) + "-end");
    // 200,000 cells, the keywords scattered through the last rows.
    for (int row = 1; row <= 20'000; ++row)
        for (int column = 0; column < 10; ++column)
            book.number(fixtures::CellRef{static_cast<std::uint32_t>(row), static_cast<std::uint16_t>(column)}, row);
    for (int i = 0; i < 135; ++i)
        book.text("K" + std::to_string(19'000 + 7 * i), "[" + keywords[static_cast<std::size_t>(i)] + "]");
    ASSERT_TRUE(book.save(dir.file("many.xlsx"))) << book.error();

    auto opened = openBook(dir.file("many.xlsx").string());
    ASSERT_NE(opened.reader, nullptr) << opened.error.describe();
    CountingReader reader(*opened.reader);
    FindIndex index(rules::DefaultFolder(), keywords);
    for (int i = 0; i < 135; ++i) {
        const std::string& keyword = keywords[static_cast<std::size_t>(i)];
        std::string text;
        auto hit = index.find(reader, 0, keyword, &text);
        ASSERT_TRUE(hit.ok()) << hit.error().describe();
        ASSERT_TRUE(hit.value()) << keyword;
        EXPECT_EQ(hit.value()->row, static_cast<std::uint32_t>(19'000 + 7 * i));
        EXPECT_EQ(text, "[" + keyword + "]");  // kept from the one scan, not read again
    }
    EXPECT_EQ(reader.scans, 3);  // 135 keywords: groups of 64, 64 and 7
    // A keyword that was no hint is looked for alone, and its cell's text comes too.
    std::string text;
    auto alone = index.find(reader, 0, "KEY-1001-END]", &text);
    ASSERT_TRUE(alone.ok() && alone.value());
    EXPECT_EQ(text, "[key-1001-end]");
}

// Sheets related to one part show the same cells: what was found for one is known for
// all, and the part is read once.
TEST(OoxmlFindMany, SheetsReadingOnePartAreScannedOnce) {
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::writeZip(dir.file("shared.xlsx"), fixtures::sheetsSharingOnePart(50, 100, "row")));
    auto opened = openBook(dir.file("shared.xlsx").string());
    ASSERT_NE(opened.reader, nullptr) << opened.error.describe();
    CountingReader reader(*opened.reader);
    FindIndex index(rules::DefaultFolder(), {"row 100", "absent"});
    for (std::size_t sheet = 0; sheet < 50; ++sheet) {
        auto hit = index.find(reader, sheet, "ROW 100");
        ASSERT_TRUE(hit.ok() && hit.value()) << sheet;
        EXPECT_EQ(hit.value()->row, 100u);
        auto none = index.find(reader, sheet, "absent");
        ASSERT_TRUE(none.ok());
        EXPECT_FALSE(none.value());
    }
    EXPECT_EQ(reader.scans, 1);
}

}  // namespace
}  // namespace veskaro::automation
