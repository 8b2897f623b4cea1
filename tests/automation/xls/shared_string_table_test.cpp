// The shared string table as BIFF8 writers split it over CONTINUE records, and the
// counts they get wrong.
#include <gtest/gtest.h>

#include "automation/xls/xls_book.h"
#include "tests/automation/xls/biff_writer.h"
#include "tests/automation/xls/cell_log.h"

namespace veskaro::automation::xls {
namespace {

using biff::Payload;
using biff::Record;

constexpr std::uint16_t kContinue = 0x003C;

// A BIFF8 book whose globals end with these records (the SST and its CONTINUEs).
std::unique_ptr<BookReader> bookWith(std::vector<Record> sstRecords) {
    biff::Book book;
    book.sheets.push_back({"Sheet1", 0, 0, {biff::labelSst(0, 0, 0)}});
    book.afterSheets = std::move(sstRecords);
    auto opened = openWorkbookStream(biff::writeStream(book));
    EXPECT_TRUE(opened.reader) << opened.error.describe();
    return std::move(opened.reader);
}

TEST(SharedStringTable, StringsSplitAcrossContinueRecords) {
    Payload sst;
    sst.u32(5).u32(4);
    sst.u16(3).u8(0).latin1("one");
    // "tw" 8-bit here, then "oé€" 16-bit in the CONTINUE after a flag byte.
    sst.u16(5).u8(0).latin1("tw");
    Payload c1;
    c1.u8(1).utf16(u"o\u00E9\u20AC");
    // A rich string with phonetic data: runs and the phonetic block run on into the
    // next CONTINUE, which starts with no flag byte since no characters remain.
    c1.u16(4).u8(0x0D).u16(2).u32(6).utf16(u"\u65E5\u672C\u8A9E!").u16(0).u16(1);
    Payload c2;
    c2.u16(2).u16(3).raw(biff::Bytes(6, 0xEE));
    // Split right after the header: the characters start in the next record, whose
    // flag byte says 8-bit although the header said 16-bit.
    c2.u16(4).u8(1);
    Payload c3;
    c3.u8(0).latin1("last");
    auto book = bookWith({sst.as(0x00FC), c1.as(kContinue), c2.as(kContinue), c3.as(kContinue)});
    auto strings = book->sharedStrings();
    ASSERT_TRUE(strings) << strings.error().describe();
    EXPECT_EQ(strings.value()->toVector(), (std::vector<std::string>{"one", "twoé€", "日本語!", "last"}));
    // Asked again: the same table, not read anew.
    EXPECT_EQ(book->sharedStrings().value(), strings.value());
}

TEST(SharedStringTable, CountsWritersGetWrongStillGiveTheStringsWithoutDamage) {
    const std::vector<std::u16string> three = {u"a", u"b", u"c"};
    Record sst = biff::sst(three);
    // Counted too many (within what the bytes could hold, past it, past any limit),
    // then counted too few: the strings there are, and the workbook searched whole.
    for (std::uint32_t declared : {5u, 1000u, 0x7FFFFFFFu, 1u}) {
        for (int i = 0; i < 4; ++i) sst.data[4 + i] = static_cast<unsigned char>(declared >> (8 * i));
        auto book = bookWith({sst});
        auto strings = book->sharedStrings();
        ASSERT_TRUE(strings) << declared << ": " << strings.error().describe();
        EXPECT_EQ(strings.value()->toVector(), (std::vector<std::string>{"a", "b", "c"})) << "declared " << declared;
        EXPECT_TRUE(book->damage().empty()) << "declared " << declared << ": " << book->damage()[0].describe();
    }
}

TEST(SharedStringTable, CutStringsAreReportedDamage) {
    struct Case {
        const char* what;
        Record record;
    };
    Payload cut;
    cut.u32(1).u32(1).u16(200).u8(0).latin1("only a few");
    Payload header;
    header.u32(1);
    const std::vector<Case> cases = {
        {"string longer than the records", cut.as(0x00FC)},
        {"header cut short", header.as(0x00FC)},
    };
    for (const auto& c : cases) {
        auto book = bookWith({c.record});
        // The table is read as empty, so the cells that do not refer to it still count;
        // the loss is the workbook's damage.
        auto strings = book->sharedStrings();
        ASSERT_TRUE(strings) << c.what;
        EXPECT_TRUE(strings.value()->empty()) << c.what;
        ASSERT_EQ(book->damage().size(), 1u) << c.what;
        EXPECT_EQ(book->damage()[0].part, "Workbook") << c.what;
        // The cells still scan: a LABELSST refers to a string the table lacks.
        test::CellLog log;
        EXPECT_TRUE(book->scanCells(0, log)) << c.what;
    }
}

}  // namespace
}  // namespace veskaro::automation::xls
