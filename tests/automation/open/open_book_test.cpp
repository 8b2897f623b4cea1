// Opening a workbook file by what it is: never blocked by a file that is no regular
// file, and stamped as it was when it was read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <fstream>

#include "automation/open/open_book.h"
#include "automation/excel/application.h"
#include "tests/support/minimal_ooxml.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"
#include "tests/support/xlsx_fixture.h"

using namespace veskaro;
using automation::OpenProblem;
namespace fs = std::filesystem;

// Real files, a pipe, a link to a folder and a device are put before openBook, which answers with
// a reader and stamp or with a problem and an error. The first test fixes which problem each
// unusable path gives, the second ties the stamp to the file's state at reading, and the third
// opens a small and a large package through the facade and expects the same hit in both.
TEST(OpenBook, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    fixtures::TempDir dir;
    const fs::path fifo = dir.file("pipe.xlsx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link points at the temporary folder itself, so following it ends at a directory despite
    // the .xlsx name.
    fs::create_directory_symlink(dir.path(), dir.file("folder.xlsx"));
    struct Case {
        fs::path path;
        OpenProblem problem;
    };
    // A path that exists but is the wrong sort of thing is told apart from one that is not there
    // at all.
    const Case cases[] = {
        {fifo, OpenProblem::NotWorkbook},                 // nobody writes: a blocking open would hang
        {dir.file("folder.xlsx"), OpenProblem::NotWorkbook},
        {"/dev/null", OpenProblem::NotWorkbook},
        {dir.file("missing.xlsx"), OpenProblem::Unreadable},
    };
    for (const auto& c : cases) {
        const auto opened = automation::openBook(c.path.string());
        EXPECT_EQ(opened.reader, nullptr) << c.path;
        EXPECT_EQ(opened.problem, c.problem) << c.path << ": " << opened.error.describe();
    }
}

TEST(OpenBook, TheStampIsThatOfTheFileRead) {
    fixtures::TempDir dir;
    const fs::path path = dir.file("book.xlsx");
    fixtures::XlsxFixture f;
    f.sheet("S").text("A1", "x");
    ASSERT_TRUE(f.save(path));
    const auto opened = automation::openBook(path.string());
    ASSERT_NE(opened.reader, nullptr) << opened.error.describe();
    const auto stamp = automation::StampOf(path.string());
    ASSERT_TRUE(stamp);
    // The stamp taken during the open has to equal one taken separately afterwards, as nothing
    // touched the file in between.
    EXPECT_EQ(opened.stamp, *stamp);
    EXPECT_EQ(opened.stamp.size, fs::file_size(path));

    // The temporary stream closes at the end of the statement, so the four bytes are in the file
    // before it is stamped again. The size alone then makes the stamps differ, even if the clock
    // has not visibly moved.
    std::ofstream(path, std::ios::app) << "more";
    EXPECT_NE(automation::StampOf(path.string()), opened.stamp);
}

TEST(OpenBook, SmallAndLargeFilesReadAlike) {
    // Small packages are read whole, large ones stream: both must find the same cells.
    fixtures::TempDir dir;
    auto book = fixtures::minimalOoxml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {"needle"});
    std::vector<fixtures::ZipEntry> entries = book.entries();
    ASSERT_TRUE(fixtures::writeZip(dir.file("small.xlsx"), entries));
    // 20u << 20 is 20 MiB. The entry is stored uncompressed, so the package grows by that full
    // amount.
    std::string filler(20u << 20, '\0');
    for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>((i * 2654435761u) >> 13);
    entries.push_back({"xl/media/filler.bin", filler, fixtures::ZipMethod::Stored});
    ASSERT_TRUE(fixtures::writeZip(dir.file("large.xlsx"), entries));
    // Guards the test itself: with a smaller filler both files could take the same path and the
    // loop would compare nothing.
    ASSERT_GT(fs::file_size(dir.file("large.xlsx")), 16u << 20);

    for (const char* name : {"small.xlsx", "large.xlsx"}) {
        auto app = automation::Application::Create();
        app->setFindHints({"needle"});
        automation::Workbook& opened = app->WorkBooks().Open(dir.file(name).string());
        // The cell holds shared string 0, which is "needle", so the hit is A1 in row 1.
        const auto found = opened.sheets().item(1).cells().find("needle");
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found->Row(), 1) << name;
    }
}
