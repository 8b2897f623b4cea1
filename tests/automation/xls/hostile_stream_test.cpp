// Damaged and hostile workbook streams: every length and position taken from the
// stream is checked, and what could be read before the damage still counts.
#include <gtest/gtest.h>

#include "automation/xls/xls_book.h"
#include "tests/automation/xls/biff_writer.h"
#include "tests/automation/xls/cell_log.h"

namespace veskaro::automation::xls {
namespace {

using biff::Payload;
using biff::Record;

void put32(biff::Bytes& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Where each BOUNDSHEET's lbPlyPos lies in a stream from writeStream.
std::vector<std::size_t> sheetPositionFields(const biff::Bytes& stream) {
    std::vector<std::size_t> out;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const unsigned type = stream[at] | (stream[at + 1] << 8);
        const unsigned size = stream[at + 2] | (stream[at + 3] << 8);
        if (type == 0x0085) out.push_back(at + 4);
        if (type == 0x000A) break;
        at += 4 + size;
    }
    return out;
}

std::size_t firstSheetPosition(const biff::Bytes& stream) { return sheetPositionFields(stream).at(0); }

TEST(HostileSheets, CellsBeforeACutRecordCountAndTheCutIsReported) {
    biff::Book book;
    book.sheets = {{"Sheet1", 0, 0, {biff::label(0, 0, u"kept"), biff::number(1, 0, 5)}}};
    biff::Bytes stream = biff::writeStream(book);
    // Cut the stream inside the NUMBER record: its length now runs past the end.
    stream.resize(stream.size() - 4 /* EOF */ - 6);
    auto opened = openWorkbookStream(stream);
    ASSERT_TRUE(opened.reader);
    test::CellLog log;
    auto status = opened.reader->scanCells(0, log);
    ASSERT_FALSE(status);
    EXPECT_NE(status.error().expected.find("within the stream"), std::string::npos) << status.error().describe();
    EXPECT_EQ(log.cells, std::vector<std::string>{"A1=kept"});

    // A sheet that ends with the stream but without its EOF: cells read, then the error.
    stream = biff::writeStream(book);
    stream.resize(stream.size() - 4);
    opened = openWorkbookStream(stream);
    ASSERT_TRUE(opened.reader);
    test::CellLog rest;
    EXPECT_FALSE(opened.reader->scanCells(0, rest));
    EXPECT_EQ(rest.cells.size(), 2u);
}

TEST(HostileSheets, SheetPositionsOutsideTheStreamOrOffABof) {
    biff::Book book;
    book.sheets = {{"Bad", 0, 0, {biff::label(0, 0, u"bad")}}, {"Good", 0, 0, {biff::label(0, 0, u"good")}}};
    std::vector<std::uint32_t> positions;
    const biff::Bytes clean = biff::writeStream(book, &positions);
    for (std::uint32_t position : {0xFFFFFFF0u, static_cast<std::uint32_t>(clean.size()), positions[0] + 4, 0u}) {
        biff::Bytes stream = clean;
        put32(stream, firstSheetPosition(stream), position);
        auto opened = openWorkbookStream(stream);
        ASSERT_TRUE(opened.reader) << position;
        ASSERT_EQ(opened.reader->sheets().size(), 2u);
        test::CellLog log;
        EXPECT_FALSE(opened.reader->scanCells(0, log)) << position;
        EXPECT_FALSE(opened.reader->shapes(0).unreadable.empty()) << position;
        test::CellLog good;
        EXPECT_TRUE(opened.reader->scanCells(1, good));
        EXPECT_EQ(good.cells, std::vector<std::string>{"A1=good"});
    }
}

TEST(HostileSheets, ShortAndOverlongCellRecordsGiveWhatTheyHold) {
    Payload longLabel;  // says 300 characters, holds 5
    longLabel.u16(0).u16(0).u16(15).u16(300).u8(0).latin1("short");
    Payload longLabel16;  // 16-bit characters and an odd byte at the end
    longLabel16.u16(1).u16(0).u16(15).u16(9).u8(1).utf16(u"ab").u8('c');
    Payload oneRk;  // MULRK with room for one cell and no last column
    oneRk.u16(2).u16(0).u16(15).u32(0x0000000A);
    Payload bigMulRk;  // many cells: columns past 255 are passed as they are
    bigMulRk.u16(3).u16(250);
    for (int i = 0; i < 10; ++i) bigMulRk.u16(15).u32((i << 2) | 2);
    bigMulRk.u16(259);
    biff::Book book;
    book.sheets = {{"Sheet1", 0, 0, {
        longLabel.as(0x0204), longLabel16.as(0x0204), oneRk.as(0x00BD),
        Payload().u16(0).as(0x0203),   // NUMBER without its value
        Payload().u16(0).as(0x00FD),   // LABELSST without its index
        Payload().u16(0).as(0x0006),   // FORMULA without its result
        Payload().u16(0).as(0x0205),   // BOOLERR without its value
        Payload().u16(0).as(0x027E),   // RK without its value
        Payload().as(0x0204),          // LABEL without anything
        bigMulRk.as(0x00BD),
    }}};
    auto opened = openWorkbookStream(biff::writeStream(book));
    ASSERT_TRUE(opened.reader);
    test::CellLog log;
    ASSERT_TRUE(opened.reader->scanCells(0, log));
    ASSERT_EQ(log.cells.size(), 13u);
    EXPECT_EQ(log.cells[0], "A1=short");
    EXPECT_EQ(log.cells[1], "A2=ab");
    EXPECT_EQ(log.cells[2], "A3=2");
    EXPECT_EQ(log.cells[3], "IQ4=0");
    EXPECT_EQ(log.cells[12], "IZ4=9");
}

TEST(HostileSheets, MulRkRunPastTheLastColumnStopsThere) {
    // Found by fuzzing: a MULRK starting near column 65,536 with more cells than columns
    // left gave cells beyond any column a 16-bit field can name.
    Payload run;
    run.u16(0).u16(0xFFFE);
    for (int i = 0; i < 4; ++i) run.u16(15).u32((static_cast<std::uint32_t>(i + 1) << 2) | 2);
    run.u16(0x0001);
    biff::Book book;
    book.sheets = {{"Sheet1", 0, 0, {run.as(0x00BD), biff::number(1, 0, 7)}}};
    auto opened = openWorkbookStream(biff::writeStream(book));
    ASSERT_TRUE(opened.reader);
    std::vector<std::uint32_t> columns;
    struct Columns : CellVisitor {
        std::vector<std::uint32_t>& out;
        explicit Columns(std::vector<std::uint32_t>& o) : out(o) {}
        bool sharedString(std::uint32_t, std::uint32_t c, std::uint32_t) override { return out.push_back(c), true; }
        bool text(std::uint32_t, std::uint32_t c, std::string_view) override { return out.push_back(c), true; }
    } visitor(columns);
    ASSERT_TRUE(opened.reader->scanCells(0, visitor));
    EXPECT_EQ(columns, (std::vector<std::uint32_t>{65535, 65536, 1}));
}

TEST(HostileGlobals, CutShortAfterTheSheetListStillOpens) {
    biff::Book book;
    book.sheets = {{"Sheet1", 0, 0, {biff::labelSst(0, 0, 0)}}};
    book.afterSheets = {biff::sst({u"first", u"second"})};
    biff::Bytes stream = biff::writeStream(book);
    // Keep the globals up to the middle of the SST.
    const std::size_t sheetList = firstSheetPosition(stream);
    stream.resize(sheetList + 14 + 4 + 12);
    auto opened = openWorkbookStream(stream);
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    EXPECT_EQ(opened.reader->sheets()[0].name, "Sheet1");
    // The cut is the workbook's damage; the strings it took are none.
    ASSERT_EQ(opened.reader->damage().size(), 1u);
    ASSERT_TRUE(opened.reader->sharedStrings());
    EXPECT_TRUE(opened.reader->sharedStrings().value()->empty());
    test::CellLog log;
    EXPECT_FALSE(opened.reader->scanCells(0, log));

    // Cut inside the sheet list: no sheet, nothing to open.
    stream.resize(sheetList + 2);
    EXPECT_EQ(openWorkbookStream(stream).problem, OpenProblem::Damaged);
}

TEST(HostileGlobals, ManySheetsInATinyStream) {
    // BOUNDSHEETs are cheap; each one costs the reader only its entry.
    biff::Book book;
    for (int i = 0; i < 5000; ++i) book.sheets.push_back({"S" + std::to_string(i), 0, 0, {}});
    auto opened = openWorkbookStream(biff::writeStream(book));
    ASSERT_TRUE(opened.reader);
    EXPECT_EQ(opened.reader->sheets().size(), 5000u);
}

TEST(HostileGlobals, SheetsPointingIntoOneAnotherAreReadNoFurtherThanTheNextSheet) {
    // One substream of nested BOF records, every sheet starting at another of them: read
    // to its EOF, each sheet would walk the rest of the stream again.
    constexpr int kSheets = 2000;
    biff::Book book;
    book.sheets.push_back({"Outer", 0, 0, {}});
    for (int i = 1; i < kSheets; ++i) book.sheets[0].records.push_back(biff::bof(true, biff::kWorksheet));
    for (int i = 1; i < kSheets; ++i) book.sheets[0].records.push_back(biff::eof());
    for (int i = 1; i < kSheets; ++i) book.sheets.push_back({"S" + std::to_string(i), 0, 0, {}});
    std::vector<std::uint32_t> positions;
    biff::Bytes stream = biff::writeStream(book, &positions);
    const std::uint32_t bofSize = static_cast<std::uint32_t>(biff::recordBytes(biff::bof(true, biff::kWorksheet)).size());
    // Point sheet i at the i-th nested BOF, and two sheets at the same place.
    const auto fields = sheetPositionFields(stream);
    for (int i = 0; i < kSheets; ++i)
        put32(stream, fields[i], positions[0] + static_cast<std::uint32_t>(i == kSheets - 1 ? 1 : i) * bofSize);
    auto opened = openWorkbookStream(stream);
    ASSERT_TRUE(opened.reader);
    ASSERT_EQ(opened.reader->sheets().size(), static_cast<std::size_t>(kSheets));
    EXPECT_EQ(opened.reader->cellSource(kSheets - 1), 1u);
    std::size_t errors = 0;
    for (int i = 0; i < kSheets; ++i) {
        test::CellLog log;
        errors += !opened.reader->scanCells(i, log);
        (void)opened.reader->shapes(i);
    }
    // No sheet ends where its bytes do: the others end where the next starts, and the
    // one starting last meets an EOF with the outer ones' EOF records still after it.
    EXPECT_EQ(errors, static_cast<std::size_t>(kSheets));
}

TEST(SheetShapes, ReadOncePerSheet) {
    biff::Book book;
    book.sheets = {{"Sheet1", 0, 0, {}}};
    auto opened = openWorkbookStream(biff::writeStream(book));
    ASSERT_TRUE(opened.reader);
    const SheetShapes first = opened.reader->shapes(0);
    const SheetShapes again = opened.reader->shapes(0);
    EXPECT_TRUE(first.unreadable.empty());
    ASSERT_EQ(first.groups.size(), again.groups.size());
    for (std::size_t i = 0; i < first.groups.size(); ++i) EXPECT_EQ(first.groups[i], again.groups[i]);
    EXPECT_FALSE(opened.reader->shapes(7).unreadable.empty());
}

}  // namespace
}  // namespace veskaro::automation::xls
