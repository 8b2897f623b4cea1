// Hostile and broken packages through the whole reader: each ends as an error value
// or a bounded read, quickly and in little memory. The fixtures are built here and
// stay small on disk; the bombs among them inflate to many MB.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>

#include "automation/excel/application.h"
#include "automation/excel/find_index.h"
#include "automation/ooxml/ooxml_book.h"
#include "tests/automation/ooxml/package_probe.h"
#include "tests/automation/zip/raw_zip.h"
#include "tests/support/hostile_books.h"
#include "tests/support/minimal_ooxml.h"
#include "tests/support/xlsx_fixture.h"

namespace veskaro::automation::ooxml {
namespace {

namespace raw = fixtures::rawzip;
using fixtures::MinimalOoxml;
using fixtures::minimalOoxml;
using probe::relationship;
using probe::relsXml;

// Wall-clock seconds allowed to a measured stretch. The limit also applies to the two tests that
// check time alone.
constexpr double kQuickSeconds = 5.0;
// Counted in kilobytes to match what peakKb returns: 400 * 1024 = 409,600 KB, or 400 MB.
constexpr long kMemoryGrowthKb = 400 * 1024;

// The constructor takes both starting readings, so where a Budget is declared decides what is
// measured. Fixtures built above it cost no time, while anything built below it counts as part of
// the read.
class Budget {
public:
    Budget() : start_(std::chrono::steady_clock::now()), peakKb_(peakKb()) {}
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    // The peak is a high-water mark for the whole process and does not fall when memory is freed.
    // Subtracting the starting mark leaves the amount by which the measured work pushed it higher,
    // and zero if it stayed below.
    long grownKb() const { return peakKb() - peakKb_; }

private:
    // On Linux ru_maxrss is given in kilobytes, the unit of kMemoryGrowthKb, so no conversion is
    // needed.
    static long peakKb() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }
    std::chrono::steady_clock::time_point start_;
    long peakKb_;
};

// A macro, not a function, so that a failure is reported at the line of the test that used it.
// Both checks are EXPECT, so a slow and greedy read reports both. The do/while(0) makes it one
// statement, usable after an unbraced if.
#define EXPECT_WITHIN_BUDGET(budget)                                          \
    do {                                                                      \
        EXPECT_LT((budget).seconds(), kQuickSeconds);                         \
        EXPECT_LT((budget).grownKb(), kMemoryGrowthKb) << "peak memory grew"; \
    } while (0)

// The minimal package's parts, deflated honestly, with `replace` standing in for
// the part of the same name.
std::vector<raw::RawEntry> rawPackage(const MinimalOoxml& book, std::vector<raw::RawEntry> replace) {
    // Matching is by exact part name. An entry in `replace` that matches no part of the package is
    // still appended at the end, which is how the drawing tests add parts.
    std::vector<raw::RawEntry> out;
    for (const auto& part : book.entries()) {
        bool replaced = false;
        for (auto& r : replace)
            if (r.name == part.name) replaced = true;
        if (!replaced) out.push_back(raw::deflated(part.name, part.bytes));
    }
    // `replace` was taken by value, so its entries can be moved out here. This must come after the
    // loop above, which still reads their names.
    for (auto& r : replace) out.push_back(std::move(r));
    return out;
}

// An existing file of the same name is truncated, so a loop may write case after case to one path.
// The stream is a temporary that closes at the end of its statement, so the bytes are written out
// before the path is returned.
std::filesystem::path writeBytes(const fixtures::TempDir& dir, const std::string& bytes,
                                 std::string_view name = "hostile.xlsx") {
    const auto path = dir.file(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The result is handed back unchecked, because some tests expect a reader and others accept a
// refusal.
OpenedBook openRaw(const fixtures::TempDir& dir, const std::vector<raw::RawEntry>& entries) {
    return openBook(writeBytes(dir, raw::archive(entries)).string());
}

// The four head and tail strings nest: sheet head, inline head, filler, inline tail, sheet tail.
// Joined in that order they form well-formed XML with one text cell in A1, so a failed scan comes
// from the size and not from broken markup.
const std::string kSheetHead =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
const std::string kSheetTail = "</sheetData></worksheet>";
const std::string kInlineHead = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)";
const std::string kInlineTail = "</t></is></c></row>";
// 48 << 20 is 50,331,648 bytes once inflated.
constexpr std::uint64_t kBombBytes = 48ull << 20;

// `what` names the bomb in the failure trace; `entry` takes the place of the package's own sheet
// part.
struct Bomb {
    const char* what;
    raw::RawEntry entry;
};

// Two fillers, each with an honest and an understated size. Spaces between the tags produce no
// cell at all, whereas the run of 'a' is a single text that a reader would have to gather whole.
std::vector<Bomb> sheetBombs() {
    const std::string name = "xl/worksheets/sheet1.xml";
    auto spaces = raw::deflatedFill(name, kSheetHead, ' ', kBombBytes, kSheetTail);
    auto text = raw::deflatedFill(name, kSheetHead + kInlineHead, 'a', kBombBytes, kInlineTail + kSheetTail);
    // A copy whose compressed data stays as it was; just the declared size changes. A reader that
    // relied on that number would expect 1000 bytes and meet 48 MB.
    auto lyingSpaces = spaces;
    lyingSpaces.size = 1000;
    auto lyingText = text;
    lyingText.size = 0;
    return {{"48 MB of spaces", spaces},
            {"one text of 48 MB", text},
            {"48 MB of spaces declared as 1000 bytes", lyingSpaces},
            {"one text of 48 MB declared empty", lyingText}};
}

TEST(HostilePackage, SheetBombsEndAsReadErrors) {
    for (auto& bomb : sheetBombs()) {
        SCOPED_TRACE(bomb.what);
        // 400u << 10 is 409,600 bytes, so the 50,331,648 bytes must have shrunk more than 122
        // times.
        EXPECT_LT(bomb.entry.data.size(), 400u << 10) << "the fixture stays small";
        fixtures::TempDir dir;
        Budget budget;
        auto opened = openRaw(dir, rawPackage(minimalOoxml(), {bomb.entry}));
        // Opening has to succeed even though the sheet is a bomb. The error belongs to the scan of
        // that sheet, checked next.
        ASSERT_TRUE(opened.reader) << opened.error.describe();
        auto scan = probe::scanBookSheet(*opened.reader, 0);
        EXPECT_FALSE(scan.ok);
        EXPECT_WITHIN_BUDGET(budget);
    }
}

// Cell A1 has type "s" and value 0, so its text is entry 0 of the shared strings, and a search
// cannot settle it without that table.
TEST(HostilePackage, SharedStringsBombFailsTheSearchNotTheProcess) {
    auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {"x"});
    auto bomb = raw::deflatedFill("xl/sharedStrings.xml", R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>)", 'a',
                                  kBombBytes, "</t></si></sst>");
    // Declares 50 bytes for a part that inflates to a little over 48 MB.
    bomb.size = 50;
    fixtures::TempDir dir;
    const auto path = writeBytes(dir, raw::archive(rawPackage(book, {bomb})));
    Budget budget;
    auto app = Application::Create();
    Workbook& wb = app->WorkBooks().Open(path.string());
    // The bomb's text does contain "aaa", but the search must neither report a hit nor answer "not
    // found": a table that cannot be read surfaces as the automation error. Open sits outside the
    // EXPECT_THROW, so it has to succeed.
    EXPECT_THROW(wb.sheets().item(1).cells().find("aaa"), EOleSysError);
    EXPECT_WITHIN_BUDGET(budget);
}

// Three bombs hang from one sheet, each of a different kind: drawing, VML drawing and comments.
// Together they inflate to about 144 MB.
TEST(HostilePackage, DrawingBombsCostOnlyTheirShapes) {
    auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>still here</t></is></c></row>)");
    auto drawing = raw::deflatedFill("xl/drawings/drawing1.xml", "<xdr:wsDr xmlns:xdr=\"urn:x\">", ' ', kBombBytes, "</xdr:wsDr>");
    drawing.size = 10;
    auto vml = raw::deflatedFill("xl/drawings/vmlDrawing1.vml", "<xml><v:shape><v:textbox>", 'a', kBombBytes,
                                 "</v:textbox><x:ClientData ObjectType=\"Label\"/></v:shape></xml>");
    vml.size = 10;
    auto comments = raw::deflatedFill("xl/comments1.xml", "<comments><commentList><comment ref=\"A1\"><text><t>", 'a',
                                      kBombBytes, "</t></text></comment></commentList></comments>");
    // Targets are relative to the folder of the sheet part, so "../drawings/drawing1.xml" from
    // xl/worksheets means xl/drawings/drawing1.xml.
    auto rels = raw::deflated("xl/worksheets/_rels/sheet1.xml.rels",
                              relsXml(relationship("rId1", "drawing", "../drawings/drawing1.xml") +
                                      relationship("rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                                      relationship("rId3", "comments", "../comments1.xml")));
    fixtures::TempDir dir;
    const auto path = writeBytes(dir, raw::archive(rawPackage(book, {drawing, vml, comments, rels})));
    Budget budget;
    auto app = Application::Create();
    Workbook& wb = app->WorkBooks().Open(path.string());
    Worksheet& sheet = wb.sheets().item(1);
    // At most one shape per bomb; none is also accepted. Shapes are asked for before the search so
    // that the find below shows the cells still readable after the drawings were tried.
    EXPECT_LE(sheet.shapes().count(), 3);
    EXPECT_TRUE(sheet.cells().find("STILL").has_value());
    EXPECT_WITHIN_BUDGET(budget);
}

// A zip64 size field claims 10 GB; nothing may be allocated or inflated for it.
TEST(HostilePackage, PartsDeclaredTenGigabytesAreRefusedUnread) {
    // One part at a time gets the false size, covering the whole chain from the root relationships
    // through the workbook to the sheet and its strings.
    const char* parts[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/workbook.xml",
                           "xl/_rels/workbook.xml.rels", "_rels/.rels"};
    const auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {"ten"});
    for (const char* name : parts) {
        SCOPED_TRACE(name);
        std::vector<raw::RawEntry> entries;
        for (const auto& part : book.entries()) {
            entries.push_back(raw::deflated(part.name, part.bytes));
            // back() is the entry pushed just above. 10ull << 30 is 10,737,418,240, more than a
            // 32-bit size field can hold (4,294,967,295), hence zip64.
            if (part.name == name) entries.back().size = 10ull << 30;
        }
        fixtures::TempDir dir;
        Budget budget;
        auto opened = openRaw(dir, entries);
        // Two outcomes are accepted: the package does not open, or it opens and the scan of its
        // sheet fails. A scan that succeeds would mean the part was used despite its size.
        if (opened.reader) {
            auto scan = probe::scanBookSheet(*opened.reader, 0);
            EXPECT_FALSE(scan.ok) << "read as if it were whole";
        }
        EXPECT_WITHIN_BUDGET(budget);
    }
}

TEST(HostilePackage, DocumentTypeInAnyPartIsRefused) {
    // Each entity repeats the one before it ten times. &a; is 10 characters, &b; 100, &c; 1,000,
    // and so on up to &h;, which would expand to 100,000,000 characters.
    const std::string laughs = R"(<!DOCTYPE l [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
                               R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">)"
                               R"(<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"><!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">)"
                               R"(<!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;"><!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;">]>)";
    struct Case {
        const char* part;
        bool opens;  // the sheet list does not depend on the part
    };
    for (const Case c : {Case{"xl/worksheets/sheet1.xml", true}, Case{"xl/sharedStrings.xml", true},
                         Case{"xl/workbook.xml", false}, Case{"xl/_rels/workbook.xml.rels", false},
                         Case{"_rels/.rels", false}}) {
        SCOPED_TRACE(c.part);
        // The cell refers to a shared string, so scanning the sheet also reaches
        // xl/sharedStrings.xml when that is the altered part.
        auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {"x"});
        std::vector<fixtures::ZipEntry> entries = book.entries();
        for (auto& e : entries)
            if (e.name == c.part) {
                // An XML declaration must stand first in its document, so the document type goes
                // right after its "?>", two characters on. A part without a declaration gets it at
                // position 0.
                const auto afterDeclaration = e.bytes.find("?>");
                e.bytes.insert(afterDeclaration == std::string::npos ? 0 : afterDeclaration + 2, laughs);
                // The sheet case alone also uses &h;. The other parts merely declare the entities,
                // so their refusal has to come from the document type itself and not from any
                // expansion.
                if (c.part == std::string("xl/worksheets/sheet1.xml")) e.bytes.insert(e.bytes.find("<row"), R"(<row r="2"><c r="A2" t="inlineStr"><is><t>&h;</t></is></c></row>)");
            }
        fixtures::TempDir dir;
        Budget budget;
        auto opened = probe::openEntries(dir, entries);
        ASSERT_EQ(static_cast<bool>(opened.reader), c.opens) << opened.error.describe();
        if (opened.reader) {
            // A part needed for the sheet list fails at opening; the sheet and the shared strings
            // fail at the scan. In both cases the message must name the document type, so an
            // unrelated error does not pass.
            auto scan = probe::scanBookSheet(*opened.reader, 0);
            EXPECT_FALSE(scan.ok);
            EXPECT_NE(scan.error.find("document type"), std::string::npos) << scan.error;
        } else {
            EXPECT_NE(opened.error.expected.find("document type"), std::string::npos) << opened.error.describe();
        }
        EXPECT_WITHIN_BUDGET(budget);
    }
}

// Sheets are numbered from 1. With the prefix "rId", the third is named S3, has sheetId 3 and
// refers to rId3.
std::string manySheetsWorkbook(std::size_t sheets, const std::string& idPrefix) {
    std::string xml = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
    // 64 bytes per sheet is enough: the longest element used here, for sheet 1,000,000 with prefix
    // "rId", takes 60.
    xml.reserve(sheets * 64);
    for (std::size_t i = 1; i <= sheets; ++i) {
        const auto n = std::to_string(i);
        xml += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"" + idPrefix + n + "\"/>";
    }
    return xml + "</sheets></workbook>";
}

TEST(HostilePackage, MillionSheetsEndQuicklyInLittleMemory) {
    auto book = minimalOoxml();
    book.workbook.bytes = manySheetsWorkbook(1'000'000, "rId");
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::writeZip(dir.file("many.xlsx"), book.entries()));
    // Lets go of the test's own copy of the workbook XML, tens of MB, so it is not held while the
    // opening is measured.
    book = MinimalOoxml{};
    Budget budget;
    auto opened = openBook(dir.file("many.xlsx").string());
    // Either a capped sheet list or a refusal as Damaged will do. What counts is that the million
    // entries do not turn into a million sheets.
    if (opened.reader) {
        EXPECT_LE(opened.reader->sheets().size(), 65'536u);
    } else {
        EXPECT_EQ(opened.problem, OpenProblem::Damaged);
    }
    EXPECT_WITHIN_BUDGET(budget);
}

// As many sheets as the reader accepts, each looking for a relationship among as
// many as it accepts: matching them must not take sheets x relationships steps.
TEST(HostilePackage, SheetsMatchTheirRelationshipsInLinearTime) {
    // Comparing every sheet with every relationship would take 65,536 x 100,000 steps, about 6.5
    // billion, far too many for the time limit.
    constexpr std::size_t kSheets = 65'536, kRels = 100'000;
    auto book = minimalOoxml();
    // The sheets ask for rIdSheet1, rIdSheet2 and so on, while the relationships are called
    // rIdOther1 onwards. No lookup succeeds, which is the worst case for a search that goes
    // through the list.
    book.workbook.bytes = manySheetsWorkbook(kSheets, "rIdSheet");
    std::string rels;
    rels.reserve(kRels * 120);
    for (std::size_t i = 1; i <= kRels; ++i)
        rels += relationship("rIdOther" + std::to_string(i), "worksheet", "worksheets/sheet1.xml");
    book.workbookRels.bytes = relsXml(rels);
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::writeZip(dir.file("quadratic.xlsx"), book.entries()));
    Budget budget;
    auto opened = openBook(dir.file("quadratic.xlsx").string());
    EXPECT_LT(budget.seconds(), kQuickSeconds);
    if (opened.reader) {
        // scanBookSheet counts from zero, so kSheets - 1 is the last sheet. Its id matches no
        // relationship, so there is no part to scan.
        EXPECT_FALSE(probe::scanBookSheet(*opened.reader, kSheets - 1).ok) << "no sheet has a part";
    }
}

// One drawing related over and over from one sheet: reading it once is enough.
TEST(HostilePackage, DrawingRelatedThousandsOfTimesIsReadOnce) {
    auto book = minimalOoxml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)");
    std::string rels;
    // The ids rId0 to rId999 differ but share one target. The drawing inflates to 4 MB, so reading
    // it per relationship would mean inflating about 4 GB.
    for (int i = 0; i < 1000; ++i) rels += relationship("rId" + std::to_string(i), "drawing", "../drawings/drawing1.xml");
    std::vector<raw::RawEntry> extra = {
        raw::deflated("xl/worksheets/_rels/sheet1.xml.rels", relsXml(rels)),
        raw::deflatedFill("xl/drawings/drawing1.xml", "<xdr:wsDr xmlns:xdr=\"urn:x\">", ' ', 4u << 20, "</xdr:wsDr>")};
    fixtures::TempDir dir;
    auto opened = openRaw(dir, rawPackage(book, std::move(extra)));
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    // Started after opening, so the limit covers the listing of shapes alone.
    Budget budget;
    (void)opened.reader->shapes(0);
    EXPECT_LT(budget.seconds(), kQuickSeconds);
}

TEST(HostilePackage, MissingSheetPartFailsOnlyThatSheet) {
    auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>first</t></is></c></row>)");
    // Four sheets, one sound and three with different gaps: "Gone" has a relationship to
    // sheet2.xml but no such part, "Unrelated" uses an id that no relationship has, and "NoId"
    // carries no id.
    book.workbook.bytes =
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
        R"(<sheet name="Here" sheetId="1" r:id="rId1"/><sheet name="Gone" sheetId="2" r:id="rId2"/>)"
        R"(<sheet name="Unrelated" sheetId="3" r:id="rId404"/><sheet name="NoId" sheetId="4"/></sheets></workbook>)";
    book.workbookRels.bytes = relsXml(relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                                      relationship("rId2", "worksheet", "worksheets/sheet2.xml"));
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::writeZip(dir.file("gaps.xlsx"), book.entries()));
    auto app = Application::Create();
    Workbook& wb = app->WorkBooks().Open(dir.file("gaps.xlsx").string());
    // The gaps do not shorten the list: sheets without a readable part keep their place and their
    // name.
    ASSERT_EQ(wb.sheets().count(), 4);
    EXPECT_TRUE(wb.sheets().item(1).cells().find("FIRST").has_value());
    // Sheets 2 to 4, since item() counts from 1. Searching them throws, because "not found" would
    // be a claim about cells nobody could read, while their shapes are simply an empty list.
    for (int i = 2; i <= 4; ++i) {
        SCOPED_TRACE(wb.sheets().item(i).Name());
        EXPECT_THROW(wb.sheets().item(i).cells().find("first"), EOleSysError);
        EXPECT_EQ(wb.sheets().item(i).shapes().count(), 0);
    }
}

TEST(HostilePackage, DanglingSharedStringsRelationshipLosesOnlySharedTexts) {
    auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>inline</t></is></c></row>)",
                             {"shared"});
    // Drops the part but leaves the relationship that names it, so the workbook points at strings
    // that are not in the package.
    book.sharedStrings.reset();
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::writeZip(dir.file("dangling.xlsx"), book.entries()));
    auto app = Application::Create();
    Workbook& wb = app->WorkBooks().Open(dir.file("dangling.xlsx").string());
    // An absent table gives "not found" instead of an exception, unlike the table that is present
    // but cannot be read whole, where the search throws.
    EXPECT_FALSE(wb.sheets().item(1).cells().find("shared").has_value());
    const auto hit = wb.sheets().item(1).cells().find("inline");
    ASSERT_TRUE(hit.has_value());
    // The hit is B1, and columns count from 1 in the facade.
    EXPECT_EQ(hit->Column(), 2);
}

TEST(HostilePackage, FilesThatAreNoWorkbookCannotBeOpened) {
    fixtures::TempDir dir;
    fixtures::XlsxFixture valid;
    valid.sheet("S").text("A1", "x");
    ASSERT_TRUE(valid.save(dir.file("valid.xlsx"))) << valid.error();
    std::ifstream in(dir.file("valid.xlsx"), std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string validBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string random(64 << 10, '\0');
    std::uint32_t state = 7;
    // A generator with a fixed seed, so the bytes are the same on every run. The state wraps at 32
    // bits and its top byte is used: the first step gives 7 * 1664525 + 1013904223 =
    // 1,025,555,898, whose top byte is 61.
    for (auto& c : random) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
    const std::string onlyTypes = raw::archive({raw::deflated("[Content_Types].xml", "<Types/>")});
    auto noWorkbook = minimalOoxml();
    // The root relationship is well formed but names a part the package does not contain, so the
    // failure comes from following it and not from parsing it.
    noWorkbook.rootRels.bytes = relsXml(relationship("rId1", "officeDocument", "xl/missing.xml"));
    std::vector<raw::RawEntry> missingWorkbook;
    for (const auto& e : noWorkbook.entries()) missingWorkbook.push_back(raw::deflated(e.name, e.bytes));

    // A zip is read from the directory at its end, so both cut files lose what is needed to find
    // their parts although their first bytes are genuine.
    const std::pair<const char*, std::string> cases[] = {
        {"zero bytes", ""},
        {"random bytes", random},
        {"zip signature then random bytes", "PK\x03\x04" + random},
        {"first half of a workbook", validBytes.substr(0, validBytes.size() / 2)},
        {"workbook without its last 100 bytes", validBytes.substr(0, validBytes.size() - 100)},
        {"web page renamed", "<!DOCTYPE html><html><body><table><tr><td>total</td></tr></table></body></html>"},
        {"comma-separated text renamed", "name,total\nA,1\n"},
        {"zip without relationships", onlyTypes},
        {"office document relationship to a missing part", raw::archive(missingWorkbook)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const auto path = writeBytes(dir, bytes, "case.xlsx");
        Budget budget;
        // Each case is tried at both levels: openBook returns no reader and states a problem, and
        // the facade turns the same file into an exception.
        auto opened = openBook(path.string());
        EXPECT_FALSE(opened.reader);
        EXPECT_NE(opened.problem, OpenProblem::None);
        auto app = Application::Create();
        EXPECT_THROW(app->WorkBooks().Open(path.string()), EOleSysError);
        EXPECT_WITHIN_BUDGET(budget);
    }
}

// 2,000 sheets all related to one drawing of 100,000 shapes: a file of some hundred
// KB that, listed sheet by sheet, would hold every sheet's copy of the drawing. The
// workbook's shape budget ends the listing, and says so once.
TEST(HostilePackage, SheetsSharingAHugeDrawingStayWithinTheShapeBudget) {
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::writeZip(dir.file("shapes.xlsx"), fixtures::sheetsSharingADrawing(2000, 100'000)));
    Budget budget;
    auto app = Application::Create();
    Workbook& wb = app->WorkBooks().Open(dir.file("shapes.xlsx").string());
    ASSERT_EQ(wb.sheets().count(), 2000);
    // Listed in full, 2,000 sheets of 100,000 shapes would come to 200 million.
    std::uint64_t listed = 0;
    for (int i = 1; i <= wb.sheets().count(); ++i) listed += static_cast<std::uint64_t>(wb.sheets().item(i).shapes().count());
    EXPECT_EQ(listed, ShapeBudget{}.maxShapes) << "five sheets' worth, then nothing";
    // One entry for the whole workbook, however many sheets were left without their shapes.
    ASSERT_EQ(wb.unreadableParts().size(), 1u);
    EXPECT_NE(wb.unreadableParts()[0].describe().find("shapes"), std::string::npos);
    EXPECT_WITHIN_BUDGET(budget);
}

// Read through a package whose inflation budget would not cover reading the shared
// sheet and drawing once per sheet: every sheet still reads whole, so each part was
// read once.
TEST(HostilePackage, PartsSharedBySheetsAreReadOnce) {
    fixtures::TempDir dir;
    auto entries = fixtures::sheetsSharingOnePart(200, 20'000, "row");
    const auto drawing = fixtures::sheetsSharingADrawing(1, 100'000);
    // Takes from a one-sheet book just the drawing parts and the relationships of sheet1, and adds
    // them to the book of 200 sheets. As those sheets share a part, the one relationship serves
    // them all.
    for (const auto& e : drawing)
        if (e.name.find("drawing") != std::string::npos || e.name.find("_rels/sheet1") != std::string::npos)
            entries.push_back(e);
    ASSERT_TRUE(fixtures::writeZip(dir.file("shared.xlsx"), entries));
    std::ifstream in(dir.file("shared.xlsx"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zip::ZipLimits limits;
    // 8 MB covers one reading of both parts, about 2.1 MB, with room to spare. Reading the sheet
    // part once for each of 200 sheets would take about 240 MB.
    limits.totalFloor = 8u << 20;  // the sheet part is about 1.2 MB, the drawing 0.9 MB
    // Opened from memory rather than by path, because this call accepts the limits chosen above.
    auto archive = zip::ZipArchive::openBytes(bytes.data(), bytes.size(), limits);
    ASSERT_TRUE(archive) << archive.error().describe();
    auto book = openOoxmlBook(std::move(archive.value()));
    ASSERT_TRUE(book.reader) << book.error.describe();
    FindIndex index(rules::DefaultFolder(), {"row 20000"});
    const ShapeGroup* first = nullptr;
    for (std::size_t sheet = 0; sheet < 200; ++sheet) {
        SCOPED_TRACE(sheet);
        auto hit = index.find(*book.reader, sheet, "row 20000");
        ASSERT_TRUE(hit.ok()) << hit.error().describe();
        EXPECT_TRUE(hit.value());
        SheetShapes shapes = book.reader->shapes(sheet);
        ASSERT_TRUE(shapes.unreadable.empty()) << shapes.unreadable[0].describe();
        ASSERT_EQ(shapes.groups.size(), 1u);
        EXPECT_EQ(shapes.groups[0]->shapes.size(), 100'000u);
        if (!first) first = shapes.groups[0].get();
        // Compares addresses, not contents: the sheets must hand out the very same group. Equal
        // copies would pass the size check above yet hold 100,000 shapes for each of the 200
        // sheets.
        EXPECT_EQ(shapes.groups[0].get(), first);
    }
}

}  // namespace
}  // namespace veskaro::automation::ooxml
