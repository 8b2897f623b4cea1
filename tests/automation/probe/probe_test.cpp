// The workbook probe: its connection strings, what it accepts, and the reader it
// hands to the open that follows.
#include <gtest/gtest.h>

#include <fstream>

#include "automation/excel/application.h"
#include "automation/probe/ado_connection.h"
#include "automation/probe/connection_string.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xlsx_fixture.h"

using namespace veskaro;
using automation::TADOConnection;
namespace fs = std::filesystem;

namespace {

// A workbook path goes into a connection string, the connection opens it as a check, and the book
// read on the way is taken out and passed to the real open. The helpers below write one-sheet
// books and run the first half of that path. TakeProbed empties the connection, and a ProbedBook
// gives up its reader only for the file it was read from, so the tests try other paths, changed
// content and failed probes. A failed ASSERT in this helper leaves only the helper, not the test
// that called it.
void book(const fs::path& path, const std::string& sheet) {
    fixtures::XlsxFixture f;
    f.sheet(sheet).text("A1", "x");
    ASSERT_TRUE(f.save(path)) << f.error();
}

// u8string gives char8_t characters in C++20, which do not convert to std::string, so the bytes
// are copied one by one.
std::string utf8(const fs::path& p) {
    const auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

// The connection string has to be set before Open, which works from it. An exception from Open
// passes through this helper, and the tests of refused files rely on that.
void probe(TADOConnection& connection, const std::string& path) {
    connection.ConnectionString =
        automation::BuildConnectionString(automation::kAceProvider, path, "Excel 12.0 Xml");
    connection.LoginPrompt = false;
    connection.Open();
}

}  // namespace

TEST(ConnectionString, DataSourceSurvivesQuotesSemicolonsAndEqualSigns) {
    // The characters tried are those with a meaning in a connection string. The path holding
    // ";Provider=evil" must stay one value and not replace the provider, and a lone quote or
    // semicolon must survive as a whole path.
    const std::string paths[] = {
        "/plain/book.xlsx", "/a;b/c.xlsx", "/say \"hi\"/x.xlsx", "/k=v;Provider=evil/y.xlsx", "\"", ";", "/請求書.xlsx",
    };
    for (const std::string& path : paths) {
        const std::string text = automation::BuildConnectionString(automation::kJetProvider, path, "EXCEL 8.0");
        const auto parsed = automation::ParseConnectionString(text);
        // Fatal, since the result is dereferenced below. Keys are looked up in lower case,
        // whatever case they were written in.
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->at("data source"), path) << text;
        EXPECT_EQ(parsed->at("provider"), automation::kJetProvider) << text;
        EXPECT_EQ(parsed->at("extended properties"), "EXCEL 8.0") << text;
    }
}

TEST(Probe, OpensAWorkbookWhosePathHoldsQuotesAndSemicolons) {
    fixtures::TempDir dir;
    // The same awkward characters now have to survive all the way to a real file, not just a round
    // trip through the parser.
    const fs::path path = dir.file("a;b \"c\"=d.xlsx");
    book(path, "S");
    TADOConnection connection;
    probe(connection, utf8(path));
    EXPECT_TRUE(connection.Connected());
    EXPECT_FALSE(connection.TakeProbed().empty());
}

TEST(Probe, RefusesWhatItCannotRead) {
    fixtures::TempDir dir;
    const fs::path text = dir.file("notes.xlsx");
    std::ofstream(text) << "not a workbook";
    TADOConnection connection;
    // The .xlsx name does not help: the content is plain text, so the probe throws.
    EXPECT_THROW(probe(connection, utf8(text)), automation::EDatabaseError);
    EXPECT_THROW(probe(connection, utf8(dir.file("missing.xlsx"))), automation::EDatabaseError);
    // Written out by hand because the probe helper always names the ACE provider.
    connection.ConnectionString = "Provider=Some.Other.Provider;Data Source=\"" + utf8(text) + "\"";
    EXPECT_THROW(connection.Open(), automation::EDatabaseError);
    // None of the three failed opens may leave a book behind to be taken.
    EXPECT_TRUE(connection.TakeProbed().empty());
}

TEST(ProbedBook, IsHandedOnOnlyForTheSameUnchangedFile) {
    fixtures::TempDir dir;
    const fs::path a = dir.file("a.xlsx"), b = dir.file("b.xlsx");
    book(a, "S");
    book(b, "S");
    TADOConnection connection;

    probe(connection, utf8(a));
    automation::ProbedBook probed = connection.TakeProbed();
    EXPECT_TRUE(connection.TakeProbed().empty());  // taken once
    EXPECT_EQ(probed.take(utf8(b)), nullptr);      // another file
    // The file is probed afresh because the earlier result has been taken and offered for another
    // path. The same connection object can be opened again.
    probe(connection, utf8(a));
    EXPECT_NE(connection.TakeProbed().take(utf8(a)), nullptr);
}

TEST(ProbedBook, FileChangedBetweenProbeAndOpenIsReadAgain) {
    fixtures::TempDir dir;
    const fs::path path = dir.file("book.xlsx");
    book(path, "Before");
    TADOConnection connection;
    probe(connection, utf8(path));
    // From here on the book is held outside the connection, still as read from the "Before"
    // version.
    automation::ProbedBook probed = connection.TakeProbed();
    ASSERT_FALSE(probed.empty());

    // Written again with other content, as a save by another program would.
    book(path, "After the probe, longer");
    auto app = automation::Application::Create();
    // The probed book is moved in, so it is used up by this open whether or not it still fits the
    // file.
    automation::Workbook& opened = app->WorkBooks().Open(utf8(path), true, "", std::move(probed));
    // The sheet name shows which version was read: "Before" would mean the stale book was used.
    EXPECT_EQ(opened.sheets().item(1).Name(), "After the probe, longer");

    // Replaced by something that is no workbook at all: the open fails.
    probe(connection, utf8(path));
    probed = connection.TakeProbed();
    // Cuts the file down to four bytes, closed and written before the open below. The successful
    // probe must not hide that the workbook is gone.
    std::ofstream(path, std::ios::trunc) << "gone";
    EXPECT_THROW(app->WorkBooks().Open(utf8(path), true, "", std::move(probed)), automation::EOleSysError);
}
