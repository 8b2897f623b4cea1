// One workbook's content saved as .xlsx, .xls and .xlsb gives the same result rows:
// the format never changes what a search finds, nor the label that says how.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/support/same_content.h"
#include "tests/support/temp_dir.h"
#include "tests/paths/test_paths.h"
#include "tests/worker/fake_host.h"
#include "worker/worker_thread.h"

using namespace veskaro;
using testhost::FakeHost;

namespace {

struct Query {
    std::vector<std::string> words;
    bool sheetNames = true;
};

std::string placeName(worker::HitPlace place) {
    using worker::HitPlace;
    switch (place) {
        case HitPlace::Cell: return "cell";
        case HitPlace::Shape: return "shape";
        case HitPlace::Note: return "note";
        case HitPlace::SheetName: return "sheet";
        case HitPlace::FileName: return "file";
    }
    return "?";
}

// Where a row's keywords hit, one "keyword in address text" per hit word. The .xls
// was converted by an application that turns a text box into a rectangle of its own
// name and size: there a shape's name and cell are the file's own (the location
// test of the command line names them).
std::string locations(const worker::TsearchResult& r, bool shapeFacts) {
    std::string out;
    for (const auto& at : r.where) {
        out += "{" + at.keyword + " " + placeName(at.in);
        if (shapeFacts || at.in != worker::HitPlace::Shape) out += " " + at.address + " " + at.text;
        out += "}";
    }
    return out;
}

struct Found {
    std::vector<std::string> rows, where;
};

// Rows as "sheet |label", the book's name left out since only its extension differs;
// and where each row's keywords hit.
Found find(const std::string& book, const Query& query, bool shapeFacts = true) {
    FakeHost host;
    host.targets = {book};
    host.words = query.words;
    host.sheetNames = query.sheetNames;
    worker::TWorkerThread worker(true, host.request(), host, {});
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(host.log.empty()) << book << ": " << (host.log.empty() ? "" : host.log.front());
    Found found;
    for (const auto& r : host.rows) found.rows.push_back(r.sheet() + "|" + r.hitwords());
    for (const auto& r : host.results) found.where.push_back(locations(r, shapeFacts));
    return found;
}

std::vector<std::string> search(const std::string& book, const Query& query) { return find(book, query).rows; }

const std::vector<Query>& queries() {
    static const std::vector<Query> all = {
        {{"quetzal", "請求書"}},          // shared strings, one sheet
        {{"QUETZAL TRADING LTD"}},        // a formula's cached string
        {{"1234.5", "2469"}},             // a number and a formula's cached number
        {{"true"}},                       // a boolean
        {{"overdue"}},                    // rich runs joined
        {{"STRASSE"}, false},             // ICU lower-casing, not byte comparison
        {{"courier", "ōtani"}},           // text box, two paragraphs
        {{"maría", "quetzal"}},           // a note and a cell
        {{"hidden"}},                     // a hidden sheet's name
        {{"secret"}},                     // a hidden sheet's cells
        {{"zahlen"}, false},              // a sheet name is not cell text
        {{"42", "0.25", "-7", "1E+21"}},  // numbers as a package prints them
        {{"kein", "quetzal"}},            // keywords on two sheets: no hit
        {{"2024/4/1"}},                   // a date and a date-time as the formula bar shows them
        {{"13:30:00", "12.5%"}},          // a time and a percentage
        {{"45383.5625"}},                 // a date-time's number is found as well
        {{"quet*al", "請求?"}},           // wildcards, as the spreadsheet's Find reads them
        {{"ＱＵＥＴＺＡＬ"}},             // full width finds half width, shared strings and plain
        {{"*ｔｒａｄｉｎｇ ~l?d"}},       // a formula's cached string, a ~ before a letter
        {{"courier*", "ōtani"}},          // a text box is matched exactly: no wildcards
    };
    return all;
}

}  // namespace

TEST(SameContent, XlsxXlsAndXlsbGiveTheSameRows) {
    fixtures::TempDir dir;
    const auto xlsx = dir.file("same_content.xlsx");
    auto book = fixtures::sameContentXlsx();
    ASSERT_TRUE(book.save(xlsx)) << book.error();
    const std::string xls = veskaro::testpaths::SourceDir() + "/tests/fixtures/same_content.xls";
    const auto xlsb = dir.file("same_content.xlsb");
    std::string why;
    ASSERT_TRUE(fixtures::writeXlsb(xlsb, fixtures::sameContentXlsb(), &why)) << why;
    const std::map<std::string, std::string> others = {{"xls", xls}, {"xlsb", xlsb.string()}};

    for (const auto& query : queries()) {
        for (const auto& [format, path] : others) {
            const bool shapeFacts = format != "xls";
            const Found expected = find(xlsx.string(), query, shapeFacts);
            const Found found = find(path, query, shapeFacts);
            EXPECT_EQ(found.rows, expected.rows) << format << ", keywords " << query.words.front();
            EXPECT_EQ(found.where, expected.where) << format << ", keywords " << query.words.front();
        }
    }
}

// The rows themselves, so that agreeing formats cannot all be wrong alike.
TEST(SameContent, RowsOfThePackage) {
    fixtures::TempDir dir;
    const auto xlsx = dir.file("same_content.xlsx");
    auto book = fixtures::sameContentXlsx();
    ASSERT_TRUE(book.save(xlsx)) << book.error();
    using Rows = std::vector<std::string>;
    const std::map<std::size_t, Rows> expected = {
        {0, {"Invoices |quetzal 請求書 "}},
        {3, {"Invoices |true "}},
        {6, {"Invoices |[courier] [ōtani] "}},
        {7, {"Invoices |[maría] quetzal "}},
        {8, {"Hidden notes |sheet[hidden] "}},
        {9, {"Hidden notes |secret "}},
        {10, {}},
        {11, {"Zahlen |42 0.25 -7 1E+21 "}},
        {12, {}},
        {13, {"Zahlen |2024/4/1 "}},
        {14, {"Zahlen |13:30:00 12.5% "}},
        {15, {"Zahlen |45383.5625 "}},
        {16, {"Invoices |quet*al 請求? "}},
        {17, {"Invoices |ＱＵＥＴＺＡＬ ", "Hidden notes |ＱＵＥＴＺＡＬ "}},
        {18, {"Invoices |*ｔｒａｄｉｎｇ ~l?d "}},
        {19, {}},
    };
    for (const auto& [index, rows] : expected)
        EXPECT_EQ(search(xlsx.string(), queries()[index]), rows) << queries()[index].words.front();
}
