// Damage the binary reader reads past is reported, never passed over in silence: the
// workbook is searched in part, and what the damage leaves is still found.
#include <gtest/gtest.h>

#include <algorithm>

#include "automation/xlsb/binary_parts.h"
#include "tests/automation/xlsb/xlsb_probe.h"

namespace veskaro::automation::xlsb {
namespace {

using fixtures::xlsbRecord;
using fixtures::xlsbU32;
using fixtures::xlsbWideString;
using probe::CellText;

// Rows are written counting from zero, while the scan reports them from one: rowHeader(4) starts
// the row the tests expect as 5. The 13 zero bytes fill the rest of the record after the row
// number.
std::string rowHeader(std::uint32_t row) { return xlsbRecord(0x00, xlsbU32(row) + std::string(13, '\0')); }
// The eight bytes a cell record starts with: the column, counting from zero, and a style field
// left at zero. A cell names no row; it belongs to the row header read before it.
std::string cellHead(std::uint32_t column) { return xlsbU32(column) + xlsbU32(0); }
// The index counts from zero into the shared string table and is written unchecked, so a test can
// point past the table's end.
std::string sharedCell(std::uint32_t column, std::uint32_t index) {
    return xlsbRecord(0x07, cellHead(column) + xlsbU32(index));
}
std::string inlineCell(std::uint32_t column, std::string_view text) {
    return xlsbRecord(0x06, cellHead(column) + xlsbWideString(text));
}
// The declared number is written for both counts of the header and is independent of the items,
// which lets a test make the header disagree with what follows. An item is one zero byte and then
// its string.
std::string stringTable(std::uint32_t declared, const std::vector<std::string>& items) {
    std::string part = xlsbRecord(0x9F, xlsbU32(declared) + xlsbU32(declared));
    for (const auto& item : items) part += xlsbRecord(0x13, std::string(1, '\0') + xlsbWideString(item));
    return part + xlsbRecord(0xA0, {});
}

// The sound workbook that the tests damage by replacing a part. Its cell A1 refers to shared
// string 0, "kept", so a replaced string table must still hold "kept" first for the cell to read
// the same.
std::vector<fixtures::ZipEntry> oneSheetBook() {
    fixtures::XlsbBook book;
    book.addSheet("Sheet1").cells = {fixtures::XlsbCell::shared("A1", "kept")};
    std::string why;
    // A failed build is reported with EXPECT because ASSERT returns without a value and cannot be
    // used in a function that returns one.
    auto entries = fixtures::xlsbEntries(book, &why);
    EXPECT_FALSE(entries.empty()) << why;
    return entries;
}

// Joins the descriptions, one to a line, so a test can look for a phrase without depending on the
// order or number of the reports.
std::string damageOf(const BookReader& book) {
    std::string out;
    for (const auto& d : book.damage()) out += d.describe() + "\n";
    return out;
}

TEST(XlsbDamageReport, AWorkbookPartListingNoSheetIsDamagedNotEmpty) {
    // The payload is 36 bytes: two numbers of 4, then "rId1" as 4 + 8 and "Sheet1" as 4 + 12. With
    // two bytes of type and one of size before it, the record is 39 bytes long, which is why
    // substr(3) below leaves the bare payload.
    const std::string entry = xlsbRecord(0x9C, xlsbU32(0) + xlsbU32(1) + xlsbWideString("rId1") + xlsbWideString("Sheet1"));
    struct Case {
        const char* what;
        std::string part;
    };
    // In the first case the payload is intact under type 0x9D, which is not a sheet entry. In the
    // second the opening record gives 39 as its size, so the whole entry is skipped as its content
    // and the closing record comes next. That size fits one byte because it is below 128.
    const Case cases[] = {
        {"the entry's record type changed", xlsbRecord(0x8F, {}) + xlsbRecord(0x9D, entry.substr(3)) + xlsbRecord(0x90, {})},
        // BrtBeginBundleShs claims the entry's bytes as its own payload.
        {"the list's opening record swallows the entry",
         std::string("\x8F\x01", 2) + static_cast<char>(entry.size()) + entry + xlsbRecord(0x90, {})},
        {"no records at all", ""},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        auto entries = oneSheetBook();
        probe::replacePart(entries, "xl/workbook.bin", c.part);
        const auto opened = probe::openEntries(dir, entries);
        // A workbook without sheets must not open as an empty one, since a search would then
        // report no matches for a file it had not read.
        EXPECT_FALSE(opened.reader) << c.what;
        EXPECT_EQ(opened.problem, OpenProblem::Damaged) << c.what;
        EXPECT_NE(opened.error.describe().find("xl/workbook.bin"), std::string::npos) << c.what;
    }
}

TEST(XlsbDamageReport, CellsTheSheetCannotPlaceOrResolveAreReportedAndTheRestFound) {
    struct Case {
        const char* what;
        std::string records;
        const char* expected;
    };
    // The limits are given in the numbers a user sees, one more than those stored: the stored row
    // 1 << 20 is 1048576 and is reported as 1048577, the stored column 16384 as 16385. Index 7 is
    // reported as it stands, against a table of one string.
    const Case cases[] = {
        {"a shared string index past the table", sharedCell(1, 7), "index below the table's 1, not 7"},
        {"a row past the sheet's last", rowHeader(1u << 20) + inlineCell(0, "lost"), "not row 1048577"},
        {"a column past the sheet's last", inlineCell(16'384, "lost"), "not column 16385"},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        auto entries = oneSheetBook();
        // The bad records stand between two good cells, A1 and C5. The new row header after them
        // matters for the row case, where "after" would otherwise belong to the row that cannot be
        // placed.
        probe::replacePart(entries, "xl/worksheets/sheet1.bin",
                           probe::sheetPart(rowHeader(0) + sharedCell(0, 0) + c.records + rowHeader(4) +
                                            inlineCell(2, "after")));
        const auto opened = probe::openEntries(dir, entries);
        ASSERT_TRUE(opened.reader) << opened.error.describe();
        const auto scan = probe::scanBookSheet(*opened.reader, 0);
        // Damage of this kind does not fail the scan; it goes to the workbook's damage list, and
        // the scan carries on with the next record.
        EXPECT_TRUE(scan.ok) << c.what << ": " << scan.error;
        const std::vector<CellText> found = {{1, 1, "kept"}, {5, 3, "after"}};
        // Just the first and last cells are compared, which leaves open what the scan hands out
        // for the damaged record between them.
        EXPECT_EQ(scan.cells.front(), found.front()) << c.what;
        EXPECT_EQ(scan.cells.back(), found.back()) << c.what;
        // Asked after the scan, because the sheet's records are walked there.
        const std::string damage = damageOf(*opened.reader);
        EXPECT_NE(damage.find("xl/worksheets/sheet1.bin"), std::string::npos) << c.what << ": " << damage;
        EXPECT_NE(damage.find(c.expected), std::string::npos) << c.what << ": " << damage;
    }
}

TEST(XlsbDamageReport, AStringTableShortOfItsCountKeepsWhatItHolds) {
    fixtures::TempDir dir;
    auto entries = oneSheetBook();
    // The header promises three strings and one follows. Cell A1 asks for index 0, which is
    // present, so its text must come out unharmed.
    probe::replacePart(entries, "xl/sharedStrings.bin", stringTable(3, {"kept"}));
    const auto opened = probe::openEntries(dir, entries);
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    EXPECT_EQ(probe::scanBookSheet(*opened.reader, 0).cells, (std::vector<CellText>{{1, 1, "kept"}}));
    const std::string damage = damageOf(*opened.reader);
    EXPECT_NE(damage.find("xl/sharedStrings.bin"), std::string::npos) << damage;
    EXPECT_NE(damage.find("3 shared strings as the table's header declares, not 1"), std::string::npos) << damage;
}

// More items than declared, or a second header, are bytes of the table repeated or
// read out of step: the cells' numbers may find other strings than they were given.
TEST(XlsbDamageReport, AStringTableWithMoreThanItsCountOrTwoHeadersIsReported) {
    struct Case {
        const char* what;
        std::string part;
        const char* expected;
    };
    // stringTable writes a header of its own, so putting this one in front gives two in a row,
    // both declaring one string. The count then agrees with the items, and the second header is
    // all there is to report.
    const std::string header = xlsbRecord(0x9F, xlsbU32(1) + xlsbU32(1));
    const Case cases[] = {
        {"an item more than declared", stringTable(1, {"kept", "extra"}),
         "1 shared strings as the table's header declares, not 2"},
        {"the header twice", header + stringTable(1, {"kept"}), "one header of the string table"},
    };
    for (const auto& c : cases) {
        fixtures::TempDir dir;
        auto entries = oneSheetBook();
        probe::replacePart(entries, "xl/sharedStrings.bin", c.part);
        const auto opened = probe::openEntries(dir, entries);
        ASSERT_TRUE(opened.reader) << opened.error.describe();
        // The cells are not compared, since their texts cannot be relied on with such a table; the
        // scan is run for the damage it brings to light.
        probe::scanBookSheet(*opened.reader, 0);
        const std::string damage = damageOf(*opened.reader);
        EXPECT_NE(damage.find(c.expected), std::string::npos) << c.what << ": " << damage;
    }
}

// Records read out of step after a length that lied show as records that cannot stand
// where they are read: a row before the sheet data starts, a cell in the string table.
TEST(XlsbDamageReport, RowsOrCellsWhereNoneCanStandAreReported) {
    {
        fixtures::TempDir dir;
        auto entries = oneSheetBook();
        // Record 0x91 starts the sheet data, so the row and cell written before it stand where
        // neither belongs, although both are well formed.
        const std::string before = xlsbRecord(0x81, {}) + rowHeader(0) + inlineCell(0, "early");
        probe::replacePart(entries, "xl/worksheets/sheet1.bin",
                           before + xlsbRecord(0x91, {}) + rowHeader(1) + inlineCell(0, "inside") +
                               xlsbRecord(0x92, {}) + xlsbRecord(0x82, {}));
        const auto opened = probe::openEntries(dir, entries);
        ASSERT_TRUE(opened.reader) << opened.error.describe();
        const auto scan = probe::scanBookSheet(*opened.reader, 0);
        // Stored row 1 is reported as 2. Comparing the last cell alone leaves open whether "early"
        // is handed out as well.
        EXPECT_EQ(scan.cells.back(), (CellText{2, 1, "inside"}));
        const std::string damage = damageOf(*opened.reader);
        EXPECT_NE(damage.find("after the sheet data's start"), std::string::npos) << damage;
    }
    {
        fixtures::TempDir dir;
        auto entries = oneSheetBook();
        // The cell record sits between the header and the one declared string. The count is still
        // right, so the misplaced record is the damage to be found, and it must not take up an
        // index: A1 still finds "kept" at 0.
        const std::string table = xlsbRecord(0x9F, xlsbU32(1) + xlsbU32(1)) + inlineCell(0, "junk") +
                                  xlsbRecord(0x13, std::string(1, '\0') + xlsbWideString("kept")) + xlsbRecord(0xA0, {});
        probe::replacePart(entries, "xl/sharedStrings.bin", table);
        const auto opened = probe::openEntries(dir, entries);
        ASSERT_TRUE(opened.reader) << opened.error.describe();
        EXPECT_EQ(probe::scanBookSheet(*opened.reader, 0).cells, (std::vector<CellText>{{1, 1, "kept"}}));
        const std::string damage = damageOf(*opened.reader);
        EXPECT_NE(damage.find("string items, not a row or cell record"), std::string::npos) << damage;
    }
}

TEST(XlsbDamageReport, ASheetPartTheWorkbookListsNoEntryForIsReported) {
    fixtures::XlsbBook book;
    // Both sheets are given a cell so that the part left without an entry is a real sheet with
    // text in it, which a search would otherwise miss without a word.
    book.addSheet("First").cells = {fixtures::XlsbCell::shared("A1", "lost")};
    book.addSheet("Second").cells = {fixtures::XlsbCell::shared("A1", "kept")};
    std::string why;
    auto entries = fixtures::xlsbEntries(book, &why);
    ASSERT_FALSE(entries.empty()) << why;
    auto workbook = std::find_if(entries.begin(), entries.end(),
                                 [](const auto& e) { return e.name == "xl/workbook.bin"; });
    // Checked with ASSERT because the iterator is dereferenced next, and the end iterator must not
    // be.
    ASSERT_NE(workbook, entries.end());
    // The first sheet entry (BrtBundleSh) read as a record the list passes over.
    const std::size_t at = workbook->bytes.find(std::string("\x9C\x01", 2));
    ASSERT_NE(at, std::string::npos);
    // Changing the low byte of the type turns 0x9C into 0x9D and leaves the size and payload
    // alone, so the records after it are still read in step and the second sheet's entry is found.
    workbook->bytes[at] = static_cast<char>(0x9D);
    fixtures::TempDir dir;
    const auto opened = probe::openEntries(dir, entries);
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    // The list closes up: "Second" is now sheet 0, and the size is asserted first because the next
    // line indexes into it.
    ASSERT_EQ(opened.reader->sheets().size(), 1u);
    EXPECT_EQ(opened.reader->sheets()[0].name, "Second");
    const std::string damage = damageOf(*opened.reader);
    EXPECT_NE(damage.find("a sheet entry for the sheet part"), std::string::npos) << damage;
}

TEST(XlsbDamageReport, TextPastTheBudgetIsLeftOutAndReported) {
    const std::string part = stringTable(3, {"first", "second", "third"});
    // Room for the first two (5 + 4, 6 + 4 bytes) and not the third.
    TextPool pool(1'000, 19);
    // Zero stands for the whole part in memory, three for a source that hands it over three bytes
    // at a time, so headers and strings are split between pieces. The budget must cut at the same
    // string either way.
    for (std::size_t piece : {0, 3}) {
        const auto source = piece == 0 ? package::PartSource::inMemory("xl/sharedStrings.bin", part)
                                       : package::PartSource::inPieces("xl/sharedStrings.bin", part, piece);
        const SharedStrings strings = readSharedStringsBin(source, pool);
        EXPECT_EQ(strings.toVector(), (std::vector<std::string>{"first", "second"}));
        ASSERT_TRUE(strings.damage());
        EXPECT_NE(strings.damage()->describe().find("at most 19 bytes of decoded text"), std::string::npos)
            << strings.damage()->describe();
    }
    // The strings of a turn are destroyed when the turn ends, so nothing holds text from the pool
    // any longer and all its bytes must have been given back. The third string, which was refused,
    // must not be left counted either.
    EXPECT_EQ(pool.inUse(), 0u);
}

}  // namespace
}  // namespace veskaro::automation::xlsb
