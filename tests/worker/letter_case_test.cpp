// Letter case in a whole search over a workbook built in the test: cells, a text
// box, sheet names and the file name are all lowered one character at a time, so
// an upper-case Greek or Turkish keyword finds upper-case text.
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

TEST(LetterCase, EachCharacterLoweredOnItsOwnEverywhere) {
    fixtures::TempDir dir;
    const auto path = dir.file("İZMİR ΛΙΜΑΝΙ.xlsx");
    XlsxFixture book;
    book.sheet("Cells").text("A1", "ΟΔΟΣΑ 12").text("C7", "İstanbul")
        .sheet("Shape").text("A1", "x").textBox("B2", "STRAẞE\nKIRMIZI")
        .sheet("ΚΟΣΜΟΣ").text("A1", "y");
    ASSERT_TRUE(book.save(path)) << book.error();
    const std::string name = path.filename().string();
    const Case cases[] = {
        {"upper-case Greek in cells", {"ΟΔΟΣ", "ISTANBUL"}, true, false, false, {name + "|Cells |ΟΔΟΣ ISTANBUL "}},
        {"final sigma typed", {"οδος"}, true, false, false, {}},
        {"shape text", {"straße", "kirmizi"}, true, false, false, {name + "|Shape |[straße] [kirmizi] "}},
        {"dotless i", {"kırmızı"}, true, false, false, {}},
        {"sheet name", {"κοσμοσ"}, false, true, false, {name + "|ΚΟΣΜΟΣ |sheet[κοσμοσ] "}},
        {"sheet name, final sigma typed", {"κοσμος"}, false, true, false, {}},
        {"file name", {"izmir", "λιμανι"}, false, false, true, {name + "| |book[izmir]"}},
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
