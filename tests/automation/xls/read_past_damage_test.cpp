// Damage the reader reads past: each kind loses some text, so the workbook must say
// so (once), and what the damage left readable must still be found.
#include <gtest/gtest.h>

#include <functional>

#include "automation/xls/xls_book.h"
#include "tests/automation/xls/biff_writer.h"
#include "tests/automation/xls/cell_log.h"

namespace veskaro::automation::xls {
namespace {

using biff::Payload;
using biff::Record;

constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kRow = 0x0208;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kMulBlank = 0x00BE;

struct Located {
    std::size_t header;  // of the record in the stream
    std::size_t size;    // its payload's
};

// The records of `type` in the stream, walked from the start as the writer laid them.
std::vector<Located> recordsOf(const biff::Bytes& stream, std::uint16_t type) {
    std::vector<Located> out;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const unsigned t = stream[at] | (stream[at + 1] << 8);
        const unsigned size = stream[at + 2] | (stream[at + 3] << 8);
        if (t == type) out.push_back({at, size});
        at += 4 + size;
    }
    return out;
}

void putLength(biff::Bytes& stream, std::size_t header, unsigned size) {
    stream[header + 2] = static_cast<unsigned char>(size);
    stream[header + 3] = static_cast<unsigned char>(size >> 8);
}

std::vector<std::string> cellsOf(BookReader& reader, std::size_t sheet, bool expectOk = true) {
    test::CellLog log;
    auto scanned = reader.scanCells(sheet, log);
    EXPECT_EQ(static_cast<bool>(scanned), expectOk) << (scanned ? "" : scanned.error().describe());
    return log.cells;
}

biff::Book twoSheets() {
    biff::Book book;
    book.sheets = {{"First", 0, 0, {biff::label(0, 0, u"alpha")}},
                   {"Second", 0, 0, {biff::label(0, 0, u"beta"), biff::number(1, 0, 2)}}};
    return book;
}

TEST(ReadPastDamage, SheetNameRunningPastItsRecordKeepsTheSheet) {
    biff::Bytes stream = biff::writeStream(twoSheets());
    const auto sheets = recordsOf(stream, kBoundSheet);
    ASSERT_EQ(sheets.size(), 2u);
    stream[sheets[1].header + 4 + 6] = 40;  // the name's count; the record holds 6 characters
    auto opened = openWorkbookStream(stream);
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    ASSERT_EQ(opened.reader->sheets().size(), 2u);
    EXPECT_EQ(opened.reader->sheets()[1].name, "Second");
    ASSERT_EQ(opened.reader->damage().size(), 1u);
    EXPECT_EQ(opened.reader->damage()[0].offset, sheets[1].header);
    EXPECT_EQ(cellsOf(*opened.reader, 0), std::vector<std::string>{"A1=alpha"});
    EXPECT_EQ(cellsOf(*opened.reader, 1), (std::vector<std::string>{"A1=beta", "A2=2"}));
}

TEST(ReadPastDamage, GlobalsWalkThrownOffByALengthLie) {
    constexpr std::uint16_t kOdd = 0x0099;  // a record no reader acts on
    struct Case {
        const char* what;
        std::vector<Record> globals, after;
        // The lie: the record of this type is given this length, from the stream as
        // written and the record itself.
        std::uint16_t liar;
        std::function<unsigned(const biff::Bytes&, const Located&)> length;
        bool opens;
    };
    const std::vector<Case> cases = {
        // Over the whole sheet list onto the globals' EOF: the workbook lists no sheet.
        {"over the sheet list", {biff::codePage(1252)}, {}, kCodePage,
         [](const biff::Bytes& stream, const Located& liar) {
             const Located last = recordsOf(stream, kBoundSheet).back();
             return static_cast<unsigned>(last.header + 4 + last.size - (liar.header + 4));
         },
         false},
        // Over the globals' EOF into the first sheet, ending at that sheet's EOF.
        {"into the first sheet", {}, {biff::codePage(1252)}, kCodePage,
         [](const biff::Bytes&, const Located& liar) { return static_cast<unsigned>(liar.size + 4); }, true},
        // Onto bytes inside the record that read as an EOF: the globals seem to end
        // before the first sheet starts.
        {"onto a false EOF", {}, {Payload().u16(1252).u16(0x000A).u16(0).u16(0x1234).as(kOdd)}, kOdd,
         [](const biff::Bytes&, const Located&) { return 2u; }, true},
    };
    for (const auto& c : cases) {
        biff::Book book = twoSheets();
        book.globals = c.globals;
        book.afterSheets = c.after;
        biff::Bytes stream = biff::writeStream(book);
        const auto liars = recordsOf(stream, c.liar);
        ASSERT_EQ(liars.size(), 1u) << c.what;
        putLength(stream, liars[0].header, c.length(stream, liars[0]));
        auto opened = openWorkbookStream(stream);
        if (!c.opens) {
            EXPECT_FALSE(opened.reader) << c.what;
            EXPECT_EQ(opened.problem, OpenProblem::Damaged) << c.what;
            continue;
        }
        ASSERT_TRUE(opened.reader) << c.what << ": " << opened.error.describe();
        ASSERT_EQ(opened.reader->sheets().size(), 2u) << c.what;
        EXPECT_EQ(opened.reader->damage().size(), 1u) << c.what;
        EXPECT_EQ(cellsOf(*opened.reader, 1), (std::vector<std::string>{"A1=beta", "A2=2"})) << c.what;
    }
}

TEST(ReadPastDamage, SheetWalkMeetingAFalseEofEndsTheSheetWithAnError) {
    // A ROW record of length 0: its row number, 10, then reads as an EOF record's type.
    biff::Book book = twoSheets();
    Payload row;
    row.u16(10).u16(0).u16(1).u16(0xFF).u16(0).u16(0).u32(0x100);
    book.sheets[0].records = {biff::label(0, 0, u"alpha"), row.as(kRow), biff::label(10, 0, u"lost")};
    biff::Bytes stream = biff::writeStream(book);
    const auto rows = recordsOf(stream, kRow);
    ASSERT_EQ(rows.size(), 1u);
    putLength(stream, rows[0].header, 0);
    auto opened = openWorkbookStream(stream);
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    EXPECT_EQ(cellsOf(*opened.reader, 0, false), std::vector<std::string>{"A1=alpha"});
    EXPECT_FALSE(opened.reader->shapes(0).unreadable.empty());
    EXPECT_EQ(cellsOf(*opened.reader, 1), (std::vector<std::string>{"A1=beta", "A2=2"}));
    EXPECT_TRUE(opened.reader->shapes(1).unreadable.empty());
}

TEST(ReadPastDamage, WhatMayFollowASheetsEofIsNoDamage) {
    struct Case {
        const char* what;
        biff::Bytes tail;
    };
    biff::Bytes unlisted = biff::recordBytes(biff::bof(true, biff::kWorksheet));
    const biff::Bytes end = biff::recordBytes(biff::eof());
    unlisted.insert(unlisted.end(), end.begin(), end.end());
    const std::vector<Case> cases = {
        {"zeros padding the stream", biff::Bytes(512, 0)},
        {"a substream no sheet lists", unlisted},
    };
    for (const auto& c : cases) {
        biff::Bytes stream = biff::writeStream(twoSheets());
        stream.insert(stream.end(), c.tail.begin(), c.tail.end());
        auto opened = openWorkbookStream(stream);
        ASSERT_TRUE(opened.reader) << c.what;
        EXPECT_EQ(cellsOf(*opened.reader, 1), (std::vector<std::string>{"A1=beta", "A2=2"})) << c.what;
        EXPECT_TRUE(opened.reader->shapes(1).unreadable.empty()) << c.what;
        EXPECT_TRUE(opened.reader->damage().empty()) << c.what;
    }
}

TEST(ReadPastDamage, SharedStringsMissingOrTooFewLoseOnlyTheirCells) {
    struct Case {
        const char* what;
        std::vector<Record> after;
        std::vector<std::string> cells;
    };
    Payload cut;  // the one string says 200 characters and holds 10
    cut.u32(1).u32(1).u16(200).u8(0).latin1("only a few");
    const std::vector<Case> cases = {
        {"no table", {}, {"A1#0", "A2=plain", "A3#1"}},
        {"a table that cannot be read", {cut.as(0x00FC)}, {"A1#0", "A2=plain", "A3#1"}},
        {"an index past the table", {biff::sst({u"shared"})}, {"A1#0", "A2=plain", "A3#1"}},
    };
    for (const auto& c : cases) {
        biff::Book book;
        book.sheets = {{"Sheet1", 0, 0, {biff::labelSst(0, 0, 0), biff::label(1, 0, u"plain"), biff::labelSst(2, 0, 1)}}};
        book.afterSheets = c.after;
        auto opened = openWorkbookStream(biff::writeStream(book));
        ASSERT_TRUE(opened.reader) << c.what;
        ASSERT_TRUE(opened.reader->sharedStrings()) << c.what;
        EXPECT_EQ(cellsOf(*opened.reader, 0), c.cells) << c.what;
        EXPECT_EQ(opened.reader->damage().size(), 1u) << c.what;
    }
    // A table holding every string referred to is no damage.
    biff::Book whole;
    whole.sheets = {{"Sheet1", 0, 0, {biff::labelSst(0, 0, 1)}}};
    whole.afterSheets = {biff::sst({u"a", u"b"})};
    auto opened = openWorkbookStream(biff::writeStream(whole));
    ASSERT_TRUE(opened.reader);
    cellsOf(*opened.reader, 0);
    EXPECT_TRUE(opened.reader->damage().empty());
}

TEST(ReadPastDamage, MulRkAndMulBlankRunsThatDisagreeWithTheirLength) {
    auto rk = [](std::uint32_t n) { return (n << 2) | 2; };  // an integer RK
    struct Case {
        const char* what;
        Record run;
        std::vector<std::string> cells;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"MULRK whole", Payload().u16(0).u16(0).u16(15).u32(rk(1)).u16(15).u32(rk(2)).u16(1).as(kMulRk),
         {"A1=1", "B1=2"}, false},
        {"MULRK cut before its last column",
         Payload().u16(0).u16(0).u16(15).u32(rk(1)).u16(15).u32(rk(2)).as(kMulRk), {"A1=1", "B1=2"}, true},
        {"MULRK last column not its count's",
         Payload().u16(0).u16(0).u16(15).u32(rk(1)).u16(15).u32(rk(2)).u16(5).as(kMulRk), {"A1=1", "B1=2"}, true},
        {"MULRK cut inside a cell", Payload().u16(0).u16(0).u16(15).u32(rk(1)).u16(15).u16(0).as(kMulRk),
         {"A1=1"}, true},
        {"MULBLANK whole", Payload().u16(0).u16(0).u16(15).u16(15).u16(1).as(kMulBlank), {}, false},
        {"MULBLANK cut before its last column", Payload().u16(0).u16(0).u16(15).u16(15).as(kMulBlank), {}, true},
        {"MULBLANK cut inside a cell", Payload().u16(0).u16(0).u16(15).u16(15).u8(0).as(kMulBlank), {}, true},
        {"MULBLANK run past the grid", Payload().u16(0).u16(0xFFFF).u16(15).u16(15).u16(0).as(kMulBlank), {},
         true},
    };
    for (const auto& c : cases) {
        biff::Book book;
        book.sheets = {{"Sheet1", 0, 0, {c.run, biff::label(1, 0, u"after")}}};
        auto opened = openWorkbookStream(biff::writeStream(book));
        ASSERT_TRUE(opened.reader) << c.what;
        std::vector<std::string> expected = c.cells;
        expected.push_back("A2=after");
        EXPECT_EQ(cellsOf(*opened.reader, 0), expected) << c.what;
        EXPECT_EQ(opened.reader->damage().size(), c.damaged ? 1u : 0u) << c.what;
    }
}

// A cell record whose length is not its type's leaves the records after it read out of
// step: the cells still read are kept, and the sheet says it is damaged.
TEST(ReadPastDamage, CellRecordsOfAnotherLengthThanTheirTypes) {
    auto resized = [](Record r, std::size_t size) {
        r.data.resize(size);
        return r;
    };
    struct Case {
        const char* what;
        Record cell;
        std::vector<std::string> cells;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"LABELSST whole", biff::labelSst(0, 0, 0), {"A1#0"}, false},
        {"LABELSST cut to 2 bytes", resized(biff::labelSst(0, 0, 0), 2), {}, true},
        {"NUMBER cut", resized(biff::number(0, 0, 5), 10), {}, true},
        {"NUMBER one byte long", resized(biff::number(0, 0, 5), 15), {"A1=5"}, true},
        {"BLANK one byte long", resized(Payload().u16(0).u16(0).u16(15).as(0x0201), 7), {}, true},
        {"BOOLERR padded by a writer", resized(biff::boolErr(0, 0, 1, false), 9), {"A1=TRUE"}, false},
        {"BOOLERR cut", resized(biff::boolErr(0, 0, 1, false), 6), {}, true},
        // Only BIFF2-4 numbered their cells this low: bytes of another record read out of step.
        {"a record of an earlier format's type", Payload().u16(0).u16(0).u16(0).as(0x0001), {}, true},
    };
    for (const auto& c : cases) {
        biff::Book book;
        book.sheets = {{"Sheet1", 0, 0, {c.cell, biff::label(1, 0, u"after")}}};
        book.afterSheets = {biff::sst({u"shared"})};
        auto opened = openWorkbookStream(biff::writeStream(book));
        ASSERT_TRUE(opened.reader) << c.what;
        std::vector<std::string> expected = c.cells;
        expected.push_back("A2=after");
        EXPECT_EQ(cellsOf(*opened.reader, 0), expected) << c.what;
        EXPECT_EQ(opened.reader->damage().size(), c.damaged ? 1u : 0u) << c.what;
    }
}

TEST(ReadPastDamage, ASheetWhoseListEntryWasLostIsSaid) {
    biff::Bytes stream = biff::writeStream(twoSheets());
    const auto entries = recordsOf(stream, kBoundSheet);
    ASSERT_EQ(entries.size(), 2u);
    // The first sheet's entry read as a record the globals pass over.
    stream[entries[0].header] = 0x99;
    auto opened = openWorkbookStream(stream);
    ASSERT_TRUE(opened.reader);
    ASSERT_EQ(opened.reader->sheets().size(), 1u);
    EXPECT_EQ(cellsOf(*opened.reader, 0), (std::vector<std::string>{"A1=beta", "A2=2"}));
    EXPECT_EQ(opened.reader->damage().size(), 1u);
}

TEST(ReadPastDamage, AListedSheetWithNoBofWhereItStartsIsSaid) {
    biff::Bytes stream = biff::writeStream(twoSheets());
    const auto entries = recordsOf(stream, kBoundSheet);
    ASSERT_EQ(entries.size(), 2u);
    // The second entry points past the stream, and says it is a chart sheet, which
    // nothing else would read.
    for (int i = 0; i < 4; ++i) stream[entries[1].header + 4 + i] = 0x7F;
    stream[entries[1].header + 4 + 5] = 2;
    auto opened = openWorkbookStream(stream);
    ASSERT_TRUE(opened.reader);
    EXPECT_EQ(cellsOf(*opened.reader, 0), (std::vector<std::string>{"A1=alpha"}));
    EXPECT_EQ(opened.reader->damage().size(), 1u);
}

}  // namespace
}  // namespace veskaro::automation::xls
