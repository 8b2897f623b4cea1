/*
 * Checks how a path is cut into folder, name and extension, and which targets the search takes.
 * The answers come from the path's text and a folder flag.
 */
#include <gtest/gtest.h>

#include "rules/paths.h"

using namespace veskaro::rules;

TEST(Paths, PartsOfAPath) {
    EXPECT_EQ(FileNamePart("/data/2026/book.xlsx"), "book.xlsx");
    // The separator stays with the folder, so folder and name joined give the path back.
    EXPECT_EQ(FolderPart("/data/2026/book.xlsx"), "/data/2026/");
    EXPECT_EQ(FolderPart("book.xlsx"), "");
    // A dot in a folder's name starts no extension.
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
    // A folder passes whatever its name; a file needs an extension that begins with .xls, so
    // .xlsbak passes and .bak does not.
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
