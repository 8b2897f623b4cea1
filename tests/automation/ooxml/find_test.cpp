// Keyword search through the facade: containment ignoring letter case by the locale's
// rules, within one cell's text only. Both ways the engine answers a find (with the
// keywords given beforehand as hints, and without) must agree.
#include <gtest/gtest.h>

#include <optional>

#include "automation/excel/application.h"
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

}  // namespace
}  // namespace veskaro::automation
