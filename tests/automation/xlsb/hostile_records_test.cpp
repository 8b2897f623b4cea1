// Binary parts that lie about their records: each ends as a ReadError naming the
// part, after reading only what the part holds, never past it or into memory the
// lie asks for.
#include <gtest/gtest.h>

#include "automation/xlsb/binary_parts.h"
#include "tests/automation/xlsb/xlsb_probe.h"

namespace veskaro::automation::xlsb {
namespace {

using fixtures::xlsbRecord;
using fixtures::xlsbU32;
using fixtures::xlsbWideString;

// Builds a well-formed row start with the row counted from zero; the damage in these tests is put
// after it or in its place.
std::string rowHeader(std::uint32_t row) { return xlsbRecord(0x00, xlsbU32(row) + std::string(13, '\0')); }
// Column and style, eight bytes in all. A cell record with fewer is one of the cases below.
std::string cellHead(std::uint32_t column) { return xlsbU32(column) + xlsbU32(0); }

// The bytes are a std::string and not a C string because several cases contain zero bytes, at
// which a C string would end.
struct Hostile {
    const char* what;
    std::string bytes;
    const char* expected;  // part of the error's description
};

// Takes the outcome as a Result<void> so that readers with different return types share one check.
// ASSERT leaves this function alone when the part was read after all, which keeps error() from
// being asked of a success, and the caller goes on to the next reader.
void expectRefused(const char* reader, const Hostile& c, const Result<void>& status) {
    ASSERT_FALSE(status.ok()) << reader << ": " << c.what << " was read";
    EXPECT_NE(status.error().describe().find(c.expected), std::string::npos)
        << reader << ": " << c.what << ": " << status.error().describe();
}

// Damage in the record layer is the same for every part, so each case runs through
// every part reader, whole and in pieces.
TEST(XlsbHostileRecords, BrokenRecordHeadersAndSizesInEveryPart) {
    // A sound row and cell come first, so the reader is already under way when it meets the
    // damage.
    const std::string cell = rowHeader(0) + xlsbRecord(0x06, cellHead(0) + xlsbWideString("before"));
    // A size is stored seven bits to a byte, the high bit saying that another byte follows. Four
    // bytes of 0x80 therefore ask for a fifth, which is refused, and FF FF FF 7F gives four times
    // seven set bits, 2^28 - 1, with three bytes behind it. In the third case 0x64 claims 100
    // bytes where 10 are left.
    const Hostile cases[] = {
        {"size of five bytes", cell + std::string("\x06\x80\x80\x80\x80\x01", 6), "at most four bytes"},
        {"type of three bytes", cell + std::string("\x80\x80\x01\x00", 4), "at most two bytes"},
        {"size past the part's end", cell + std::string("\x06\x64", 2) + std::string(10, 'a'), "part ends before"},
        {"size of 2^28 - 1 past the end", cell + std::string("\x99\x05\xFF\xFF\xFF\x7F", 6) + "abc", "part ends before"},
        {"header cut after the type", cell + std::string("\x9F\x01", 2), "whole record header"},
        {"header cut inside the size", cell + std::string("\x07\x80", 2), "whole record header"},
    };
    for (const auto& c : cases) {
        // Zero reads the part whole; one and three hand it over in pieces that small, so a header
        // is cut at different places. The error must be the same whichever way the bytes arrive.
        for (std::size_t piece : {0, 1, 3}) {
            auto source = [&](const char* name, const std::string& bytes) {
                return piece == 0 ? package::PartSource::inMemory(name, bytes)
                                  : package::PartSource::inPieces(name, bytes, piece);
            };
            const auto scan = probe::scanSheetPart(c.bytes, piece);
            EXPECT_FALSE(scan.ok) << c.what;
            EXPECT_NE(scan.error.find(c.expected), std::string::npos) << c.what << ": " << scan.error;
            // A table keeps what came before the damage, which it names. (A cell in a
            // table is damage of its own: the table's damage comes after a string.)
            const std::string table = xlsbRecord(0x13, std::string(1, '\0') + xlsbWideString("before")) +
                                      c.bytes.substr(cell.size());
            // The damaged tail is the case without its sound cell, cut off by that cell's length,
            // and a valid string item takes its place.
            const auto strings = readSharedStringsBin(source("xl/sharedStrings.bin", table));
            // The string table reader returns what it could read and keeps the damage beside it.
            // Turning no damage into a success makes expectRefused fail for a table that passed as
            // sound.
            expectRefused("shared strings", c, strings.damage() ? Result<void>(*strings.damage()) : Result<void>());
            // Row and cell records are no sheet entries, so the workbook reader has to step over
            // them to reach the broken header, and that header is the error it must name.
            auto sheets = readWorkbookBin(source("xl/workbook.bin", c.bytes));
            expectRefused("workbook", c, sheets.ok() ? Result<void>() : Result<void>(sheets.error()));
            std::vector<ShapeEntry> notes;
            expectRefused("comments", c, readCommentsBin(source("xl/comments1.bin", c.bytes), notes));
        }
    }
}

TEST(XlsbHostileRecords, FieldsRunningPastTheirRecord) {
    const std::string absurd = xlsbU32(0x7FFFFFFF) + "ab";  // a string claiming 2^31 - 1 characters
    // The odd sizes are small on purpose: three characters of two bytes need 6 where 4 are left,
    // and a number needs 8 bytes where "1234" gives 4. In the last case 0x64 shifted by 21 bits is
    // 100 times 2 MiB, over the 16 MiB allowed for a record held in memory, so the limit is named
    // and not the part's end.
    const Hostile sheets[] = {
        {"absurd inline string length", rowHeader(0) + xlsbRecord(0x06, cellHead(0) + absurd), "a string within its record"},
        {"absurd formula string length", rowHeader(0) + xlsbRecord(0x08, cellHead(0) + absurd), "a string within its record"},
        {"string one unit longer than its record",
         rowHeader(0) + xlsbRecord(0x06, cellHead(0) + xlsbU32(3) + std::string(4, 'a')), "a string within its record"},
        {"cell shorter than its column and style", rowHeader(0) + xlsbRecord(0x05, xlsbU32(1)), "column and style"},
        {"number cut short", rowHeader(0) + xlsbRecord(0x05, cellHead(0) + "1234"), "a number"},
        {"row header without a row", xlsbRecord(0x00, "ab"), "a row number"},
        {"held record claiming 200 MiB", std::string("\x06\x80\x80\x80\x64", 5) + "abc", "at most 16777216 bytes"},
    };
    for (const auto& c : sheets) {
        // Pieces of two bytes split the four-byte fields, so the checks are also met when a field
        // has to be put together first.
        const auto scan = probe::scanSheetPart(c.bytes, 2);
        EXPECT_FALSE(scan.ok) << c.what;
        EXPECT_NE(scan.error.find(c.expected), std::string::npos) << c.what << ": " << scan.error;
    }

    // The first count is over the limit of 8000000 and is refused as a number, before storage for
    // that many strings could be set aside. The second header holds one count of the two.
    const Hostile tables[] = {
        {"huge unique count", xlsbRecord(0x9F, xlsbU32(0xFFFFFFFF) + xlsbU32(0xFFFFFFFF)), "at most 8000000 shared strings"},
        {"counts cut short", xlsbRecord(0x9F, xlsbU32(1)), "the counts of the string table"},
        {"absurd item length", xlsbRecord(0x9F, xlsbU32(1) + xlsbU32(1)) + xlsbRecord(0x13, "\x00" + absurd),
         "a string within its record"},
    };
    for (const auto& c : tables) {
        const auto strings = readSharedStringsBin(package::PartSource::inMemory("xl/sharedStrings.bin", c.bytes));
        expectRefused("shared strings", c, strings.damage() ? Result<void>(*strings.damage()) : Result<void>());
    }

    // Name and relationship id are both strings of the same entry, so either one running past the
    // record is reported as a broken sheet entry.
    const Hostile workbooks[] = {
        {"sheet name past the record", xlsbRecord(0x9C, xlsbU32(0) + xlsbU32(1) + xlsbWideString("rId1") + absurd),
         "a sheet entry"},
        {"relationship id past the record", xlsbRecord(0x9C, xlsbU32(0) + xlsbU32(1) + absurd), "a sheet entry"},
    };
    for (const auto& c : workbooks) {
        auto sheets = readWorkbookBin(package::PartSource::inMemory("xl/workbook.bin", c.bytes));
        expectRefused("workbook", c, sheets.ok() ? Result<void>() : Result<void>(sheets.error()));
    }

    // Eight bytes are too few for the author and cell. The 36 zero bytes of the second case are
    // enough, which lets the reader go on to the comment's text and fail there.
    const Hostile comments[] = {
        {"comment without its cell", xlsbRecord(0x27B, xlsbU32(0) + xlsbU32(1)), "a comment's author and cell"},
        {"comment text past the record",
         xlsbRecord(0x27B, std::string(36, '\0')) + xlsbRecord(0x27D, "\x00" + absurd), "a string within its record"},
    };
    for (const auto& c : comments) {
        std::vector<ShapeEntry> notes;
        expectRefused("comments", c, readCommentsBin(package::PartSource::inMemory("xl/comments1.bin", c.bytes), notes));
    }
}

TEST(XlsbHostileRecords, TooManySheetsAreRefusedNotHeld) {
    std::string workbook;
    // The length 0xFFFFFFFF marks a relationship id that is absent, not one of that many
    // characters, so the entry is valid and the number of entries is all there is to refuse.
    const std::string entry = xlsbRecord(0x9C, xlsbU32(0) + xlsbU32(1) + xlsbU32(0xFFFFFFFF) + xlsbWideString("S"));
    // One entry more than the limit of 65536, the smallest number that must be refused.
    for (int i = 0; i < 65'537; ++i) workbook += entry;
    auto sheets = readWorkbookBin(package::PartSource::inMemory("xl/workbook.bin", workbook));
    ASSERT_FALSE(sheets.ok());
    EXPECT_NE(sheets.error().describe().find("at most 65536 sheets"), std::string::npos);

}

// Damage found by the whole reader: the sheet list is refused, a sheet or a notes
// part reports its own error, and the rest of the workbook still reads.
TEST(XlsbHostileRecords, DamagedPartsThroughTheOpenedPackage) {
    fixtures::TempDir dir;
    fixtures::XlsbBook book;
    // One workbook carries a shared string, a text box and a note, so damage to the parts of two
    // of them can be shown to leave the third alone.
    auto& sheet = book.addSheet("Sheet1");
    sheet.cells = {fixtures::XlsbCell::shared("A1", "kept")};
    sheet.textBoxes.push_back({.text = "box"});
    sheet.notes = {{"A1", "note"}};
    std::string why;
    const auto entries = fixtures::xlsbEntries(book, &why);
    ASSERT_FALSE(entries.empty()) << why;
    const std::string overlong("\x06\x80\x80\x80\x80\x01", 6);

    auto badWorkbook = entries;
    // A valid record comes first, so the error comes from the second record and not from the start
    // of the part.
    probe::replacePart(badWorkbook, "xl/workbook.bin", xlsbRecord(0x83, {}) + overlong);
    // Both packages are written to the same directory, so they need names of their own.
    const auto refused = probe::openEntries(dir, badWorkbook, "bad-workbook.xlsb");
    EXPECT_FALSE(refused.reader);
    EXPECT_EQ(refused.problem, OpenProblem::Damaged);
    EXPECT_NE(refused.error.describe().find("xl/workbook.bin"), std::string::npos) << refused.error.describe();

    auto badParts = entries;
    // The first count is plausible and the second is not, which shows that the second is checked
    // as well.
    probe::replacePart(badParts, "xl/sharedStrings.bin", xlsbRecord(0x9F, xlsbU32(1) + xlsbU32(0xFFFFFFFF)));
    probe::replacePart(badParts, "xl/comments1.bin", overlong);
    const auto opened = probe::openEntries(dir, badParts, "bad-parts.xlsb");
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    // The table is damaged at its head: empty, and reported.
    auto strings = opened.reader->sharedStrings();
    // Asking for the table succeeds although it is damaged: the caller gets an empty table, and
    // the damage is listed with the workbook.
    ASSERT_TRUE(strings.ok()) << strings.error().describe();
    EXPECT_TRUE(strings.value()->empty());
    const auto scan = probe::scanBookSheet(*opened.reader, 0);
    // The cell's index 0 finds nothing in the empty table, so the cell is kept with "#s0", the
    // index it asked for, in place of its text.
    EXPECT_EQ(scan.cells, (std::vector<probe::CellText>{{1, 1, "#s0"}}));
    ASSERT_FALSE(opened.reader->damage().empty());
    EXPECT_EQ(opened.reader->damage().front().part, "xl/sharedStrings.bin");
    const auto shapes = probe::sheetShapes(*opened.reader, 0);
    // The text box comes from another part and is still read. The note is missing from the shapes,
    // and its part is named as unreadable, so the caller can tell a sheet without notes from one
    // whose notes were lost.
    ASSERT_EQ(shapes.shapes.size(), 1u);
    EXPECT_EQ(shapes.shapes[0].text, "box");
    ASSERT_EQ(shapes.unreadable.size(), 1u);
    EXPECT_NE(shapes.unreadable[0].find("xl/comments1.bin"), std::string::npos) << shapes.unreadable[0];
}

}  // namespace
}  // namespace veskaro::automation::xlsb
