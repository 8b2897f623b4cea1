// The window's results: a new search keeps the sort state, a renamed book is what
// the row shows, sorts by and opens.
#include <gtest/gtest.h>

#include "app/results_model.h"

namespace {

veskaro::worker::TsearchResult found(const std::string& book, const std::string& folder = "/data/") {
    veskaro::worker::TsearchResult r;
    r.book = book;
    r.sheet = "S";
    r.path = folder;
    r.fullPath = folder + book;
    r.hitwords = "total ";
    return r;
}

TEST(ResultsModel, NewSearchKeepsTheSortState) {
    ResultsModel model;
    model.add(found("a.xlsx"));
    model.columnClicked(0);  // sorts column 0 with its sign, then the next click turns it
    model.columnClicked(0);
    EXPECT_EQ(model.sortDirection()[0], 1);
    model.columnClicked(3);
    model.clear();
    EXPECT_EQ(model.size(), 0u);
    EXPECT_EQ(model.lastSortColumn(), 3);
    EXPECT_EQ(model.sortDirection(), (std::array<int, 6>{-1, 1, 1, 1, 1, 1}));
    model.resetSort();
    EXPECT_EQ(model.lastSortColumn(), 0);
    EXPECT_EQ(model.sortDirection(), (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
}

TEST(ResultsModel, RenamedBookIsShownSortedAndOpened) {
    ResultsModel model;
    const auto b = model.add(found("b.xlsx"));
    const auto c = model.add(found("c.xlsx", "/other/"));
    EXPECT_EQ(model.openPath(b), "/data/b.xlsx");
    EXPECT_LT(model.CompareByColumn(b, c, 0), 0);

    model.rename(b, "z.xlsx");
    EXPECT_TRUE(model.renamed(b));
    EXPECT_EQ(model.texts(b)[0], "z.xlsx");
    EXPECT_EQ(model.facts(b).book, "b.xlsx");
    EXPECT_EQ(model.openPath(b), "/data/z.xlsx");
    EXPECT_GT(model.CompareByColumn(b, c, 0), 0);

    // Named back: the row is as found again.
    model.rename(b, "b.xlsx");
    EXPECT_FALSE(model.renamed(b));
    EXPECT_EQ(model.openPath(b), "/data/b.xlsx");
}

TEST(ResultsModel, RowWithoutFullPathOpensFolderAndBook) {
    ResultsModel model;
    auto r = found("a.xlsx");
    r.fullPath.clear();
    EXPECT_EQ(model.openPath(model.add(r)), "/data/a.xlsx");
}

}  // namespace
