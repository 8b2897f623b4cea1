// The run around the workbooks: the walk, counting and progress, open errors,
// cancelling, a missing engine, trace lines.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "tests/support/temp_dir.h"
#include "tests/support/xlsx_fixture.h"
#include "tests/worker/fake_host.h"
#include "tests/paths/test_paths.h"
#include "worker/search_run.h"
#include "worker/worker_thread.h"

using namespace veskaro;
using fixtures::XlsxFixture;
using testhost::FakeHost;
using Hits = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

void run(FakeHost& host, worker::ApplicationFactory factory = {}) {
    worker::TWorkerThread worker(true, host.request(), host, std::move(factory));
    worker.Start();
    worker.WaitFor();
}

void book(const fs::path& path, const std::string& sheet, const std::string& text) {
    XlsxFixture f;
    f.sheet(sheet).text("A1", text);
    ASSERT_TRUE(f.save(path)) << f.error();
}

bool hasTrace(const FakeHost& host, const std::string& rest) {
    for (const auto& t : host.traces)
        if (t.find(rest) != std::string::npos && t.rfind("[ThreadID:", 0) == 0) return true;
    return false;
}

}  // namespace

TEST(RunFlow, WalkEntersRealFoldersInNameOrderAndTestsExtensionsInAnyCase) {
    fixtures::TempDir dir;
    const fs::path root = dir.path() / "root";
    book(dir.file("root/b.xlsx"), "S", "hit");
    book(dir.file("root/A/UPPER.XLSX"), "S", "hit");  // upper-case extension is searched
    book(dir.file("root/.hidden/h.xlsx"), "S", "hit");  // hidden folder is not entered
    book(dir.file("elsewhere/linked.xlsx"), "S", "hit");
    fs::create_directory_symlink(dir.path() / "elsewhere", root / "link");  // nor is a link
    std::ofstream(root / "notes.txt") << "hit";
    FakeHost host;
    host.targets = {root.string()};
    host.words = {"hit"};
    run(host);
    EXPECT_EQ(host.hits(), (Hits{"UPPER.XLSX|S |hit ", "b.xlsx|S |hit "}));
    EXPECT_EQ(host.percents, (std::vector<int>{50, 100}));
    EXPECT_TRUE(hasTrace(host, "] Files Count = 2"));
}

TEST(RunFlow, NamedTargetsAreExaminedInOrderAndTwiceWhenNamedTwice) {
    fixtures::TempDir dir;
    const fs::path a = dir.file("a.xlsx");
    book(a, "S", "hit");
    FakeHost host;
    host.targets = {a.string(), (dir.path() / "missing.xlsx").string(), a.string()};
    host.words = {"hit"};
    run(host);
    EXPECT_EQ(host.hits(), (Hits{"a.xlsx|S |hit ", "a.xlsx|S |hit "}));
    // A missing named workbook is said to be missing, once per time it is named.
    const std::string missing = "<Open Error> " + (dir.path() / "missing.xlsx").string() + " (No such file or directory)";
    EXPECT_EQ(host.log, std::vector<std::string>{missing});
    EXPECT_TRUE(hasTrace(host, a.string() + " serching .. 2/3"));  // the index counts targets from 0
    EXPECT_EQ(host.percents.back(), 100);
}

TEST(RunFlow, BlankEntriesAreCountedAndPassedOverWithoutAWord) {
    fixtures::TempDir dir;
    const fs::path a = dir.file("a.xlsx");
    book(a, "S", "hit");
    for (const int jobs : {1, 2}) {
        FakeHost host;
        host.targets = {"", a.string(), ""};
        host.words = {"hit"};
        host.fileNames = true;
        host.jobs = jobs;
        run(host);
        EXPECT_EQ(host.hits(), (Hits{"a.xlsx|S |hit "}));
        EXPECT_EQ(host.log, std::vector<std::string>{}) << jobs;
        EXPECT_EQ(host.percents, (std::vector<int>{33, 66, 100})) << jobs;
        EXPECT_TRUE(hasTrace(host, "] form1.memoList.Count = 3"));
    }
}

TEST(RunFlow, UnreadableWorkbooksAreListedAsOpenErrors) {
    fixtures::TempDir dir;
    const fs::path text = dir.file("notes.txt");
    std::ofstream(text) << "plain text, not a workbook";
    const fs::path fake = dir.file("fake.xlsx");
    std::ofstream(fake) << "PK\x03\x04 truncated";
    const fs::path good = dir.file("good.xlsx");
    book(good, "S", "hit");
    FakeHost host;
    host.targets = {text.string(), fake.string(), good.string()};
    host.words = {"hit"};
    host.fileNames = true;  // an unreadable workbook gives no result even when its name would
    host.words = {"hit", "notes"};
    run(host);
    EXPECT_EQ(host.log, (std::vector<std::string>{"<Open Error> " + text.string(), "<Open Error> " + fake.string()}));
    EXPECT_EQ(host.hits(), Hits{});  // good.xlsx holds "hit" but not "notes"
}

TEST(RunFlow, EncryptedWorkbookIsAnOpenError) {
    const fs::path encrypted = fs::path(veskaro::testpaths::CorpusDir()) / "encrypted/calamine__pass_protected.xlsx";
    if (!fs::exists(encrypted)) GTEST_SKIP() << "no corpus";
    FakeHost host;
    host.targets = {encrypted.string()};
    host.words = {"Sheet1"};
    host.sheetNames = true;
    run(host);
    EXPECT_EQ(host.log, (std::vector<std::string>{"<Open Error> " + encrypted.string()}));
    EXPECT_TRUE(host.rows.empty());
    EXPECT_TRUE(hasTrace(host, "] > Open Error - has Password (" + encrypted.string() + ")"));
}

TEST(RunFlow, FileNamesAloneNeitherProbeNorOpen) {
    fixtures::TempDir dir;
    const fs::path text = dir.file("budget-notes.txt");
    std::ofstream(text) << "not a workbook";
    FakeHost host;
    host.text = false;
    host.fileNames = true;
    host.targets = {text.string(), (dir.path() / "budget-missing.xlsx").string()};
    host.words = {"BUDGET"};
    run(host);
    // Neither is opened, but the one that is not there is said so.
    EXPECT_EQ(host.log, std::vector<std::string>{"<Open Error> " + (dir.path() / "budget-missing.xlsx").string() +
                                                 " (No such file or directory)"});
    EXPECT_EQ(host.hits(), (Hits{"budget-notes.txt| |book[BUDGET]", "budget-missing.xlsx| |book[BUDGET]"}));
    // A missing file has no size or time.
    EXPECT_EQ(host.results[1].size, 0);
    EXPECT_EQ(host.results[1].update, "");
    EXPECT_EQ(host.bookLabels, (std::vector<std::string>{"EXCEL Book Searching .. "}));
}

TEST(RunFlow, CancelKeepsTheRowsFoundSoFar) {
    fixtures::TempDir dir;
    for (int i = 0; i < 5; ++i) book(dir.file("f/book" + std::to_string(i) + ".xlsx"), "S", "hit");
    FakeHost host;
    host.targets = {(dir.path() / "f").string()};
    host.words = {"hit"};
    worker::TWorkerThread worker(true, host.request(), host);
    host.onRow = [&](const testhost::Row&) {
        if (host.rows.size() == 2) worker.Terminate();
    };
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(host.rows.size(), 2u);
    EXPECT_TRUE(host.popup());
    EXPECT_TRUE(host.panelEnabled());
    EXPECT_TRUE(hasTrace(host, "] > Excel Quit"));
    EXPECT_TRUE(hasTrace(host, "] > Process End"));
}

TEST(RunFlow, CancelWhileCountingStillStartsAndEndsTheEngine) {
    fixtures::TempDir dir;
    book(dir.file("a.xlsx"), "S", "hit");
    FakeHost host;
    host.targets = {dir.path().string()};
    host.words = {"hit"};
    worker::TWorkerThread worker(true, host.request(), host);
    worker.Terminate();
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(host.rows.empty());
    EXPECT_TRUE(hasTrace(host, "] > Excel Start Complete"));
    EXPECT_TRUE(hasTrace(host, "] > Excel Quit"));
    EXPECT_FALSE(hasTrace(host, "is folder"));
}

TEST(RunFlow, MissingEngineEndsQuietlyAfterCounting) {
    fixtures::TempDir dir;
    book(dir.file("a.xlsx"), "S", "hit");
    FakeHost host;
    host.targets = {dir.path().string()};
    host.words = {"hit"};
    run(host, []() -> std::unique_ptr<automation::Application> {
        throw automation::EOleSysError("no engine");
    });
    EXPECT_TRUE(host.rows.empty());
    EXPECT_TRUE(host.log.empty());
    EXPECT_TRUE(host.panelEnabled());
    EXPECT_TRUE(hasTrace(host, "] > Excel Start Error"));
    EXPECT_TRUE(hasTrace(host, "] Files Count = 1"));
}

TEST(RunFlow, EmptyTargetListStartsAndEndsTheEngine) {
    FakeHost host;
    host.words = {"hit"};
    run(host);
    EXPECT_TRUE(host.rows.empty());
    EXPECT_FALSE(host.popup());
    EXPECT_EQ(host.logClears, 1);
    EXPECT_TRUE(hasTrace(host, "] form1.memoList.Count = 0"));
    EXPECT_TRUE(hasTrace(host, "] > Excel Start Complete"));
}

TEST(RunFlow, UnexpectedFailureStillRunsTheEndSteps) {
    fixtures::TempDir dir;
    book(dir.file("a.xlsx"), "S", "hit");
    FakeHost host;
    host.targets = {dir.file("a.xlsx").string()};
    host.words = {"hit"};
    run(host, []() -> std::unique_ptr<automation::Application> { throw std::runtime_error("not an OLE error"); });
    EXPECT_TRUE(host.panelEnabled());
    EXPECT_TRUE(hasTrace(host, "] > Process End"));
}

TEST(ProgressPercent, ClampedAndSafeWithoutATotal) {
    struct Case {
        int done, total, percent;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 100}, {1, 3, 33}, {3, 3, 100}, {5, 3, 100}, {2000000000, 2000000000, 100}};
    for (const auto& c : cases) EXPECT_EQ(worker::ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}
