// Nothing is left out of a search without a word: targets that are not there, folder
// entries that are no workbook files, folders that cannot be walked, workbooks read
// only in part. Each is named once, and the rest of the run goes on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/hostile_books.h"
#include "tests/support/temp_dir.h"
#include "tests/worker/fake_host.h"
#include "worker/book_examination.h"
#include "worker/worker_thread.h"

using namespace veskaro;
using testhost::FakeHost;
namespace fs = std::filesystem;

namespace {

constexpr const char* kKeyword = "plainly here";

void run(FakeHost& host) {
    worker::TWorkerThread worker(true, host.request(), host);
    worker.Start();
    worker.WaitFor();
}

// How often the memo names `path`: "<Open Error> " and the path, alone or before
// its reason.
int timesNamed(const std::vector<std::string>& log, const fs::path& path) {
    const std::string line = "<Open Error> " + path.string();
    int n = 0;
    for (const auto& l : log)
        if (l == line || l.rfind(line + " (", 0) == 0) ++n;
    return n;
}

struct ReasonCase {
    const char* entry;  // under the hostile folder
    const char* reason;
};

const ReasonCase kReasons[] = {
    {"shapes-bomb.xlsx", "shapes"},
    {"unreadable-drawing.xlsx", "xl/drawings/drawing1.xml"},
    {"ratio-bomb.xlsx", "xl/worksheets/sheet1.xml"},
    {"pipe.xlsx", "not a workbook: a named pipe"},
    {"link-to-pipe.xlsx", "not a workbook: a named pipe"},
    {"device.xlsx", "not a workbook: a device"},
    {"socket.xlsx", "not a workbook: a socket"},
    {"dangling.xlsx", "No such file or directory"},
    {"locked", "Permission denied"},
};

}  // namespace

class UnsearchedReport : public ::testing::TestWithParam<int> {};

TEST_P(UnsearchedReport, EveryHostileCaseIsNamedOnceAndTheOrdinaryBookIsFound) {
    fixtures::TempDir dir;
    // Root walks into any folder: the locked one is only there for other users.
    const bool locked = ::geteuid() != 0;
    fixtures::HostileFolder folder(dir, kKeyword, locked);
    FakeHost host;
    host.targets = {folder.root().string(), folder.missingTarget().string()};
    host.words = {kKeyword};
    host.keywordBox = kKeyword;
    host.jobs = GetParam();
    run(host);

    ASSERT_EQ(host.results.size(), 1u);
    EXPECT_EQ(host.results[0].book, "ordinary.xlsx");
    for (const auto& path : folder.reported()) EXPECT_EQ(timesNamed(host.log, path), 1) << path;
    EXPECT_EQ(host.log.size(), folder.reported().size()) << "nothing else is named";
    for (const auto& c : kReasons) {
        if (!locked && std::string_view(c.entry) == "locked") continue;
        const fs::path path = folder.root() / c.entry;
        bool found = false;
        for (std::size_t i = 0; i < host.log.size(); ++i)
            if (timesNamed({host.log[i]}, path) == 1) found = host.reasons[i].find(c.reason) != std::string::npos;
        EXPECT_TRUE(found) << c.entry << " should be said to be: " << c.reason;
    }
    EXPECT_EQ(host.summary.failure, "");
}

INSTANTIATE_TEST_SUITE_P(Jobs, UnsearchedReport, ::testing::Values(1, 2));

// Reading what it can of a workbook with an unreadable part, the search still records
// what the rest gives, and the workbook is reported once, not as unopenable.
TEST(UnsearchedBook, PartlyReadWorkbookKeepsItsHits) {
    fixtures::TempDir dir;
    const fs::path path = dir.file("partly.xlsx");
    ASSERT_TRUE(fixtures::writeZip(path, fixtures::bookWithUnreadableDrawing("still found")));
    FakeHost host;
    // Not in any cell, so the shapes are read; the sheet's name still gives the hit.
    host.words = {"Sheet1"};
    host.sheetNames = true;
    worker::Examiner examiner(automation::Application::Create());
    examiner.ExcelApp->setFindHints(host.words);
    const worker::BookOutcome outcome = worker::ExamineBook(host.request(), path.string(), examiner);
    EXPECT_FALSE(outcome.openError);
    ASSERT_EQ(outcome.hits.size(), 1u);
    EXPECT_EQ(outcome.hits[0].sheet, "Sheet1");
    ASSERT_EQ(outcome.unreadable.size(), 1u);
    EXPECT_NE(outcome.unreadable[0].find("xl/drawings/drawing1.xml"), std::string::npos) << outcome.unreadable[0];
}
