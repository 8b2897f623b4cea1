/*
 * Checks how a raw request becomes a search request or a list of refusals. RefusalRows is tested
 * first on plain values, then AcceptRequest, which splits keywords and targets, fills the request
 * and reports the refusals beside it. Targets arrive either as one text cut at line breaks or as a
 * list whose entries stay whole, and the last test shows the list winning over the text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "intake/accept_request.h"
#include "intake/request_check.h"

using namespace veskaro::intake;

TEST(RequestCheck, RefusalsAndTheirOrder) {
    struct Case {
        bool option;
        const char* memo;
        const char* words;
        std::vector<int> rows;
    };
    // Row 3 is the missing option and can come with another row. 4 stands for targets and keywords
    // both missing, 5 for targets alone and 6 for keywords alone, so the first case gives {3, 4}
    // and not {3, 5, 6}.
    const Case cases[] = {
        {false, "", "", {3, 4}},
        {false, "/a", "abc", {3}},
        {true, "", "abc", {5}},
        {true, "/a", "  \t", {6}},
        {true, "", " ", {4}},
        {true, "\n\n", "abc", {}},          // line breaks count as targets
        {true, "/a", "\u3000", {}},          // an ideographic blank is a keyword
        {true, "/a", "abc", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(RefusalRows(c.option, c.memo, c.words), c.rows) << c.memo << "|" << c.words;
}

TEST(AcceptRequest, ARefusedRequestKeepsItsKeywordsButNoTargets) {
    RawRequest raw;
    raw.targetText = "";
    raw.keywordText = "  total \"grand total\" ";
    // A fresh RawRequest has an item switched on, as the listed targets below are accepted without
    // setting one. Clearing text leaves none.
    raw.text = false;
    const Acceptance a = AcceptRequest(raw);
    EXPECT_FALSE(a.accepted());
    EXPECT_EQ(a.refusals, (std::vector<int>{kRowSelectItem, kRowSelectTargets}));
    EXPECT_EQ(a.request.searchWords, (std::vector<std::string>{"total", "grand total"}));
    EXPECT_TRUE(a.request.memoList.empty());
}

TEST(AcceptRequest, AnAcceptedRequestCarriesEverythingGiven) {
    RawRequest raw;
    // The \r\n counts as one break and the final \n adds no entry, so this text gives three
    // targets.
    raw.targetText = "/data/a.xlsx\r\n\n/data/folder\n";
    raw.keywordText = "abc def";
    // One item is enough: with text off, the sheet and file names still make the request valid.
    raw.text = false;
    raw.sheetNames = true;
    raw.fileNames = true;
    raw.jobs = 3;
    raw.excelVersion = 12.0;
    const Acceptance a = AcceptRequest(raw);
    ASSERT_TRUE(a.accepted());
    const veskaro::worker::SearchRequest& r = a.request;
    // The blank line stays an entry: it is counted, and passed over by the run.
    EXPECT_EQ(r.memoList, (std::vector<std::string>{"/data/a.xlsx", "", "/data/folder"}));
    EXPECT_EQ(r.searchWords, (std::vector<std::string>{"abc", "def"}));
    // The text as typed is kept beside the split words.
    EXPECT_EQ(r.keywordBoxText, "abc def");
    EXPECT_FALSE(r.chkText);
    EXPECT_TRUE(r.chkSheetname);
    EXPECT_TRUE(r.chkFilename);
    EXPECT_EQ(r.jobs, 3);
    EXPECT_EQ(r.excelVersion, 12.0);
}

TEST(AcceptRequest, RelativeTargetsBecomeAbsoluteWhenAsked) {
    RawRequest raw;
    raw.targetList = {{"sub/../book.xlsx", "", "/abs/x.xls"}};
    // Needed although only targets are checked: a refused request would have an empty memoList.
    raw.keywordText = "abc";
    // Relative targets are resolved against the process's current folder, so the expected path is
    // built at run time.
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(AcceptRequest(raw).request.memoList, (std::vector<std::string>{"sub/../book.xlsx", "", "/abs/x.xls"}));
    raw.absoluteTargets = true;
    // "sub/.." cancels out, and the empty entry stays empty instead of turning into the current
    // folder.
    EXPECT_EQ(AcceptRequest(raw).request.memoList, (std::vector<std::string>{here + "/book.xlsx", "", "/abs/x.xls"}));
}

// A listed target is one path: a line break in it splits nothing.
TEST(AcceptRequest, ListedTargetsAreTakenWhole) {
    struct Case {
        std::vector<std::string> list;
        std::vector<int> refusals;
        std::vector<std::string> memo;
    };
    // One entry with text is enough, and the empty ones around it are kept. A list of nothing but
    // an empty entry is refused, unlike a text of bare line breaks.
    const Case cases[] = {
        {{"/a/two\nlines.xlsx", "/b\r\n"}, {}, {"/a/two\nlines.xlsx", "/b\r\n"}},
        {{"", "/a.xlsx", ""}, {}, {"", "/a.xlsx", ""}},
        {{}, {kRowSelectTargets}, {}},
        {{""}, {kRowSelectTargets}, {}},
    };
    for (const Case& c : cases) {
        RawRequest raw;
        // Must never show up in memoList. Even an empty list, once assigned, displaces this text:
        // the third case is refused although a file is named here.
        raw.targetText = "/ignored.xlsx";
        raw.targetList = c.list;
        raw.keywordText = "abc";
        const Acceptance a = AcceptRequest(raw);
        EXPECT_EQ(a.refusals, c.refusals) << c.list.size();
        EXPECT_EQ(a.request.memoList, c.memo) << c.list.size();
    }
}
