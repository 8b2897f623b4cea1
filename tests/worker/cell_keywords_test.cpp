// Wildcards and width folding are the cell test's own, as the spreadsheet's Find
// reads a keyword: the same text in a text box, a note, a sheet's name or the
// file's name is found only by exact containment.
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/xlsx_fixture.h"
#include "tests/worker/fake_host.h"
#include "worker/worker_thread.h"

using namespace veskaro;
using fixtures::XlsxFixture;
using testhost::FakeHost;
using Hits = std::vector<std::string>;

namespace {

struct Case {
    const char* what;
    std::vector<std::string> words;
    bool text, sheetNames, fileNames;
    Hits hits;
};

}  // namespace

TEST(CellKeywords, WildcardsAndWidthFindCellsOnly) {
    fixtures::TempDir dir;
    const auto path = dir.file("Quetzal ledger.xlsx");
    XlsxFixture book;
    book.sheet("Cells").text("C3", "QUETZAL Trading")
        .sheet("Drawn").text("A1", "x").textBox("B2", "Quetzal in a box").comment("D4", "Quetzal noted")
        .sheet("Quetzal sheet").text("A1", "y");
    ASSERT_TRUE(book.save(path)) << book.error();
    const std::string name = path.filename().string();
    const Case cases[] = {
        {"full width", {"Ｑuetzal"}, true, true, true, {name + "|Cells |Ｑuetzal "}},
        {"wildcard", {"quet*"}, true, true, true, {name + "|Cells |quet* "}},
        {"question mark", {"q?etzal"}, true, true, true, {name + "|Cells |q?etzal "}},
        // The same text typed as it stands is found in every place.
        {"exact, text", {"quetzal"}, true, false, false,
         {name + "|Cells |quetzal ", name + "|Drawn |[quetzal] "}},
        {"exact, sheet name", {"quetzal"}, false, true, false, {name + "|Quetzal sheet |sheet[quetzal] "}},
        {"exact, file name", {"quetzal"}, false, false, true, {name + "| |book[quetzal]"}},
    };
    for (const auto& c : cases) {
        FakeHost host;
        host.targets = {path.string()};
        host.words = c.words;
        host.text = c.text;
        host.sheetNames = c.sheetNames;
        host.fileNames = c.fileNames;
        worker::TWorkerThread worker(true, host.request(), host, {});
        worker.Start();
        worker.WaitFor();
        EXPECT_EQ(host.hits(), c.hits) << c.what;
        EXPECT_TRUE(host.log.empty()) << c.what;
    }
}
