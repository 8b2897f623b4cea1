// Single-stream BIFF2-4 files and BIFF4 workbooks: sheet names, every kind of cell in
// each version's layout, notes, code pages, and damage read past without a crash.
#include <gtest/gtest.h>

#include "automation/open/open_book.h"
#include "automation/xls/old_biff_book.h"
#include "tests/automation/xls/biff_writer.h"
#include "tests/automation/xls/cell_log.h"

namespace veskaro::automation::xls {
namespace {

using biff::Bytes;
using biff::Record;
namespace old = biff::old;

// Wraps the bytes as an in-memory stream and opens them directly as an old BIFF book. The default
// code page of 0 names no page; the code page test relies on that to have the reader work one out
// from the texts.
ReaderOpening open(const Bytes& bytes, std::uint16_t codePage = 0) {
    return openOldBiffBook(WorkbookStream(cfb::memorySource(bytes)), codePage);
}

// Returns the cells even when the scan fails: the failure is recorded without ending the test, so
// the caller's comparison still shows what was read.
std::vector<std::string> cellsOf(BookReader& book, std::size_t sheet = 0) {
    test::CellLog log;
    const auto scanned = book.scanCells(sheet, log);
    EXPECT_TRUE(scanned) << scanned.error().describe();
    return log.cells;
}

TEST(OldBiffBook, EveryCellKindInEachVersionsLayout) {
    for (unsigned version : {2u, 3u, 4u}) {
        std::vector<Record> records = {
            old::label(version, 0, 0, "caf\xE9"),
            old::number(version, 1, 2, 2.5),
            old::boolErr(version, 2, 0, 1, false),
            old::boolErr(version, 2, 1, 0x07, true),
            old::formulaNumber(version, 3, 0, 42),
            old::formulaResult(version, 3, 1, 0),
            old::string(version, "result"),
            old::formulaResult(version, 3, 2, 1, 0),
            old::formulaResult(version, 3, 3, 2, 0x2A),
            old::string(version, "stray: no formula waits for it"),
        };
        // The formula at B4 holds only a mark that its result is text, which comes from the STRING
        // record right after it. C4 and D4 carry their results inside, boolean 0 as FALSE and
        // error 0x2A as #N/A, so the last STRING must add no cell.
        std::vector<std::string> expected = {"A1=café", "C2=2.5",    "A3=TRUE",   "B3=#DIV/0!", "A4=42",
                                             "B4=result", "C4=FALSE", "D4=#N/A"};
        // Version 2 gets an integer record, the later ones an RK. 65535 fills the 16 bits, so
        // reading it as signed would give -1.
        if (version == 2) {
            records.push_back(old::integer2(4, 0, 65535));
            expected.push_back("A5=65535");
        } else {
            // The low two bits are flags and the value sits above them: (7 << 2) | 2 is 30, bit 1
            // says integer, and 30 >> 2 gives back 7.
            records.push_back(old::rk(4, 0, (7u << 2) | 2u));  // an integer RK
            expected.push_back("A5=7");
        }
        auto book = open(old::writeSheet(version, records));
        ASSERT_TRUE(book.reader) << "BIFF" << version << ": " << book.error.describe();
        ASSERT_EQ(book.reader->sheets().size(), 1u);
        EXPECT_EQ(book.reader->sheets()[0].name, kSingleSheetName);
        EXPECT_EQ(cellsOf(*book.reader), expected) << "BIFF" << version;
        EXPECT_TRUE(book.reader->damage().empty()) << "BIFF" << version;
    }
}

TEST(OldBiffBook, SingleSheetKinds) {
    struct Case {
        std::uint16_t substream;
        SheetKind kind;
    };
    for (const Case c : {Case{biff::kWorksheet, SheetKind::Worksheet}, Case{biff::kChart, SheetKind::Chartsheet},
                         Case{biff::kMacro, SheetKind::Macrosheet}}) {
        auto book = open(old::writeSheet(3, {old::label(3, 0, 0, "x")}, c.substream));
        ASSERT_TRUE(book.reader);
        EXPECT_EQ(book.reader->sheets()[0].kind, c.kind);
        test::CellLog log;
        // A chart sheet has no cells to give; the others do.
        EXPECT_EQ(book.reader->scanCells(0, log).ok(), c.kind != SheetKind::Chartsheet);
    }
}

TEST(OldBiffBook, Biff4WorkbookListsItsSheetsWithTheirCells) {
    // The CODEPAGE record ahead of the sheets must apply to sheet names and cell texts alike: the
    // bytes of the second name and of its cell are Russian words only in windows-1251.
    const Bytes bytes = old::writeWorkbook({biff::codePage(1251)},
                                           {{"First", {old::label(4, 0, 0, "one")}},
                                            {"\xC2\xF2\xEE\xF0\xEE\xE9", {old::label(4, 1, 1, "\xE4\xE2\xE0")}},
                                            {"Chart", {}, biff::kChart},
                                            {"Macros", {old::label(4, 0, 0, "=RETURN()")}, biff::kMacro}});
    auto book = open(bytes);
    ASSERT_TRUE(book.reader) << book.error.describe();
    const auto& sheets = book.reader->sheets();
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[0].name, "First");
    EXPECT_EQ(sheets[1].name, "Второй");
    EXPECT_EQ(sheets[2].kind, SheetKind::Chartsheet);
    EXPECT_EQ(sheets[3].kind, SheetKind::Macrosheet);
    // Sheet numbers count the chart sheet too, so the macro sheet's cells are under 3, not 2.
    EXPECT_EQ(cellsOf(*book.reader, 0), std::vector<std::string>{"A1=one"});
    EXPECT_EQ(cellsOf(*book.reader, 1), std::vector<std::string>{"B2=два"});
    EXPECT_EQ(cellsOf(*book.reader, 3), std::vector<std::string>{"A1==RETURN()"});
    EXPECT_TRUE(book.reader->damage().empty());
}

TEST(OldBiffBook, NotesAreTheSheetsShapes) {
    // A long note goes on in NOTE records with no cell of their own (row 0xFFFF).
    Record more = old::note(0xFFFF, 0, " and more");
    auto book = open(old::writeSheet(4, {old::label(4, 0, 0, "x"), old::note(2, 1, "a note"), more}));
    ASSERT_TRUE(book.reader);
    const SheetShapes shapes = book.reader->shapes(0);
    ASSERT_EQ(shapes.groups.size(), 1u);
    // The NOTE with row 0xFFFF must lengthen the note before it, not become a second shape.
    ASSERT_EQ(shapes.groups[0]->shapes.size(), 1u);
    const ShapeEntry& note = shapes.groups[0]->shapes[0];
    EXPECT_TRUE(note.note);
    EXPECT_EQ(note.text, "a note and more");
    // Shape positions count from 1 while the record counts from 0: row 2 becomes 3 and column 1
    // becomes 2.
    EXPECT_EQ(note.bottomRow, 3u);
    EXPECT_EQ(note.rightColumn, 2u);
    // Asked again, as a search does for each keyword the cells miss: read once.
    EXPECT_EQ(book.reader->shapes(0).groups[0], shapes.groups[0]);
}

TEST(OldBiffBook, CodePageStatedGuessedOrChosen) {
    // Cyrillic in windows-1251: "Привет мир, это проверка" and a longer run of it, so
    // the texts say which script they are in.
    const std::string cyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0, \xFD\xF2\xEE \xEF\xF0\xEE\xE2\xE5\xF0\xEA\xE0";
    std::vector<Record> cells;
    for (unsigned row = 0; row < 20; ++row) cells.push_back(old::label(4, row, 0, cyrillic));
    const std::string expected = "A1=Привет мир, это проверка";

    std::vector<Record> stated = cells;
    stated.insert(stated.begin(), biff::codePage(1251));
    auto statedBook = open(old::writeSheet(4, stated), 1253);  // the file's own page wins
    ASSERT_TRUE(statedBook.reader);
    EXPECT_EQ(cellsOf(*statedBook.reader)[0], expected);

    auto guessed = open(old::writeSheet(4, cells));
    ASSERT_TRUE(guessed.reader);
    EXPECT_EQ(cellsOf(*guessed.reader)[0], expected);

    // No CODEPAGE record is written here, so the caller's page has to win over the guess, even
    // though it garbles the text.
    auto chosen = open(old::writeSheet(4, cells), 1253);
    ASSERT_TRUE(chosen.reader);
    EXPECT_NE(cellsOf(*chosen.reader)[0], expected);
    // In windows-1253 the first byte, 0xCF, is Omicron, U+039F, which UTF-8 writes as CE 9F; the
    // Cyrillic letter would start with D0. The four bytes compared are "A1=" and that lead byte.
    EXPECT_EQ(cellsOf(*chosen.reader)[0].substr(0, 4), "A1=\xCE");  // Greek capital letters
}

TEST(OldBiffBook, DamageIsReadPastWithoutCrashing) {
    const Bytes whole = old::writeSheet(3, {old::label(3, 0, 0, "before"), old::label(3, 1, 0, "after")});
    // The last 8 bytes are the 4-byte EOF and the final four letters of "after", so that LABEL's
    // stated length runs past the end and A2 must not appear.
    Bytes cutMidRecord(whole.begin(), whole.end() - 8);
    Bytes noEof(whole.begin(), whole.end() - 4);
    Bytes lyingLabel = old::writeSheet(3, {old::label(3, 0, 0, "before")});
    // The sum skips the BOF (4-byte header, 6-byte body), the LABEL's header and the 6 bytes
    // before its count, landing on the count's low byte at offset 20. The count becomes 255 for
    // six characters, and the text must stop at what the record holds.
    lyingLabel[4 + 6 + 4 + 6] = 0xFF;  // the label's count, past its record
    Bytes workbookWithoutSheets = old::writeWorkbook({}, {});
    struct Case {
        const char* what;
        Bytes bytes;
        bool opens;
        std::vector<std::string> cells;
    };
    const std::vector<Case> cases = {
        {"cut in the middle of a record", cutMidRecord, true, {"A1=before"}},
        {"no EOF", noEof, true, {"A1=before", "A2=after"}},
        {"a label's count past its record", lyingLabel, true, {"A1=before"}},
        {"a workbook of no sheets", workbookWithoutSheets, false, {}},
        {"a BOF alone, cut", Bytes(whole.begin(), whole.begin() + 6), false, {}},
    };
    for (const auto& c : cases) {
        auto book = open(c.bytes);
        ASSERT_EQ(book.reader != nullptr, c.opens) << c.what << ": " << book.error.describe();
        if (!book.reader) {
            EXPECT_FALSE(book.error.expected.empty()) << c.what;
            continue;
        }
        // The scan's status is not compared, since the cases differ in damage; what counts is
        // which cells reached the log.
        test::CellLog log;
        (void)book.reader->scanCells(0, log);
        EXPECT_EQ(log.cells, c.cells) << c.what;
    }
}

// Goes through the general opener, which gets only bytes and a size, no file name or version, so
// the format has to be recognised from the content.
TEST(OldBiffBook, OpenedByWhatItsBytesSay) {
    const Bytes bytes = old::writeSheet(2, {old::label(2, 0, 0, "found")});
    OpenedBook book = openBookBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(book.reader) << describe(book.problem) << ": " << book.error.describe();
    EXPECT_EQ(cellsOf(*book.reader), std::vector<std::string>{"A1=found"});
}

}  // namespace
}  // namespace veskaro::automation::xls
