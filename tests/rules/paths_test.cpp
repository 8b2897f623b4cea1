#include <gtest/gtest.h>

#include "rules/paths.h"
#include "rules/request_check.h"

using namespace veskaro::rules;

TEST(Paths, PartsOfAPath) {
    EXPECT_EQ(FileNamePart("/data/2026/book.xlsx"), "book.xlsx");
    EXPECT_EQ(FolderPart("/data/2026/book.xlsx"), "/data/2026/");
    EXPECT_EQ(FolderPart("book.xlsx"), "");
    EXPECT_EQ(ExtractFileExt("/a.b/book"), "");
    EXPECT_EQ(ExtractFileExt("/a/book.xls.bak"), ".bak");
    EXPECT_EQ(WithTrailingSeparator("/data"), "/data/");
    EXPECT_EQ(WithTrailingSeparator("/data/"), "/data/");
}

TEST(Paths, TargetRule) {
    struct Case {
        const char* path;
        bool folder;
        bool taken;
    };
    const Case cases[] = {
        {"/data/book.xlsx", false, true},
        {"/data/BOOK.XLS", false, true},  // letter case does not matter
        {"/data/book.xlsbak", false, true},
        {"/data/book.xls.bak", false, false},
        {"/data/notes.txt", false, false},
        {"/data/noextension", false, false},
        {"/data/xls/notes", false, false},  // only the extension counts
        {"/data/folder.txt", true, true},
        {"/data/missing.xlsm", false, true},  // existence is not asked
    };
    for (const auto& c : cases) EXPECT_EQ(PassesTargetRule(c.path, c.folder), c.taken) << c.path;
}

TEST(RequestCheck, RefusalsAndTheirOrder) {
    struct Case {
        bool option;
        const char* memo;
        const char* words;
        std::vector<int> rows;
    };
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
