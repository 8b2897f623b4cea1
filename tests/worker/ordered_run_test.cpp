// Several examiners give the run of one: the same rows, error lines and trace, in
// the order of the walk; a stopped run keeps a prefix of what the whole run records.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"
#include "tests/support/xlsx_fixture.h"
#include "tests/paths/test_paths.h"
#include "tests/worker/fake_host.h"
#include "worker/worker_thread.h"

using namespace veskaro;
using fixtures::XlsxFixture;
using testhost::FakeHost;
namespace fs = std::filesystem;

namespace {

struct Seen {
    std::vector<std::string> hits, log, trace;
    std::vector<int> percents;
};

std::string withoutThreadId(const std::string& line) {
    const std::string prefix = "[ThreadID:";
    if (!line.starts_with(prefix)) return line;
    const std::size_t end = line.find(']', prefix.size());
    return end == std::string::npos ? line : prefix + line.substr(end);
}

// A folder of hits at every depth, workbooks that cannot be opened among them, and
// books large enough that examiners finish out of order.
fs::path mixedFolder(fixtures::TempDir& dir) {
    const fs::path root = dir.path() / "root";
    int n = 0;
    for (const char* folder : {"", "a/", "a/deep/", "b/", "c/"}) {
        for (int i = 0; i < 4; ++i, ++n) {
            XlsxFixture f;
            f.sheet("Sheet " + std::to_string(n)).text("A1", n % 3 ? "quetzal and 請求書" : "nothing");
            if (n % 4 == 1) {
                // A bigger sheet: its examination takes longer than its neighbours'.
                for (int r = 2; r < 3000; ++r) f.text("B" + std::to_string(r), "filler " + std::to_string(r));
            }
            f.sheet("quetzal list").text("A1", n % 2 ? "請求書" : "");
            EXPECT_TRUE(f.save(dir.file("root/" + std::string(folder) + "book" + std::to_string(n) + ".xlsx")));
        }
        std::ofstream(dir.file("root/" + std::string(folder) + "zz-text.xlsx")) << "not a workbook";
        std::ofstream(dir.file("root/" + std::string(folder) + "zz-cut.xlsm")) << "PK\x03\x04 cut short";
    }
    const fs::path encrypted = fs::path(veskaro::testpaths::CorpusDir()) / "encrypted/calamine__pass_protected.xlsx";
    if (fs::exists(encrypted)) fs::copy_file(encrypted, root / "b" / "locked.xlsx");
    return root;
}

Seen run(FakeHost& host, int jobs) {
    host.jobs = jobs;
    worker::TWorkerThread worker(true, host.request(), host);
    worker.Start();
    worker.WaitFor();
    Seen seen{host.hits(), host.log, {}, host.percents};
    for (const auto& line : host.traces) seen.trace.push_back(withoutThreadId(line));
    return seen;
}

void prepare(FakeHost& host, const fs::path& root) {
    host.targets = {root.string(), (root / "b" / "book12.xlsx").string(), (root / "missing.xlsx").string()};
    host.words = {"quetzal", "請求書"};
    host.sheetNames = true;
    host.fileNames = true;
    host.keywordBox = "quetzal 請求書";
}

}  // namespace

TEST(OrderedRun, FourExaminersRecordWhatOneRecords) {
    fixtures::TempDir dir;
    const fs::path root = mixedFolder(dir);
    FakeHost one, four;
    prepare(one, root);
    prepare(four, root);
    const Seen a = run(one, 1), b = run(four, 4);
    ASSERT_GT(a.hits.size(), 20u);
    ASSERT_GE(a.log.size(), 10u);
    EXPECT_EQ(a.hits, b.hits);
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(a.percents, b.percents);
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(a.percents.back(), 100);
}

TEST(OrderedRun, AStoppedRunKeepsAPrefixOfTheWholeRun) {
    fixtures::TempDir dir;
    const fs::path root = mixedFolder(dir);
    FakeHost whole;
    prepare(whole, root);
    const Seen all = run(whole, 1);
    for (const std::size_t stopAt : {1u, 5u, 17u}) {
        for (const int jobs : {1, 4}) {
            // Stopped by the sink, and by the terminate flag as the window does.
            FakeHost bySink;
            prepare(bySink, root);
            bySink.onRow = [&](const testhost::Row&) { bySink.stopAfterRow = bySink.rows.size() >= stopAt; };
            const Seen cut = run(bySink, jobs);
            // The sink's own stop is exact: nothing after the row that said so.
            ASSERT_EQ(cut.hits.size(), stopAt) << jobs;
            EXPECT_TRUE(std::equal(cut.hits.begin(), cut.hits.end(), all.hits.begin())) << jobs << " " << stopAt;
            EXPECT_TRUE(std::equal(cut.log.begin(), cut.log.end(), all.log.begin())) << jobs << " " << stopAt;
            EXPECT_TRUE(bySink.panelEnabled());
        }
    }
}

TEST(OrderedRun, TerminatedMidwayFromAnotherThreadKeepsAPrefix) {
    fixtures::TempDir dir;
    const fs::path root = mixedFolder(dir);
    FakeHost whole;
    prepare(whole, root);
    const Seen all = run(whole, 1);
    FakeHost cutHost;
    prepare(cutHost, root);
    cutHost.jobs = 4;
    worker::TWorkerThread worker(true, cutHost.request(), cutHost);
    cutHost.onRow = [&](const testhost::Row&) {
        if (cutHost.rows.size() == 3) worker.Terminate();
    };
    worker.Start();
    worker.WaitFor();
    const auto cut = cutHost.hits();
    ASSERT_GE(cut.size(), 3u);
    ASSERT_LT(cut.size(), all.hits.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), all.hits.begin()));
}

// The progress window's three texts come as one value: with four examiners at work,
// each value still names one workbook, and a sheet of that workbook.
TEST(OrderedRun, EveryExaminingValueNamesOneWorkbook) {
    fixtures::TempDir dir;
    const fs::path root = mixedFolder(dir);
    FakeHost host;
    prepare(host, root);
    run(host, 4);
    ASSERT_GT(host.examined.size(), 40u);
    EXPECT_EQ(host.examined.front().book, "EXCEL Book Searching .. ");
    std::size_t sheets = 0;
    for (std::size_t i = 1; i < host.examined.size(); ++i) {
        const worker::Examining& e = host.examined[i];
        ASSERT_TRUE(fs::exists(fs::path(e.folder) / e.book)) << e.folder << e.book;
        if (e.sheet.empty()) continue;
        ++sheets;
        // bookN.xlsx holds the sheets "Sheet N" and "quetzal list".
        const std::string n = e.book.substr(4, e.book.find('.') - 4);
        EXPECT_TRUE(e.sheet == "quetzal list" || e.sheet == "Sheet " + n) << e.book << " / " << e.sheet;
    }
    EXPECT_GT(sheets, 20u);
}
