// A workbook stream read a window at a time must give exactly what the same stream
// read whole gives: records that straddle two windows, records held after the
// reader moved on, and the errors of a stream cut short.
#include <gtest/gtest.h>

#include <cstring>

#include "automation/cfb/compound_file.h"
#include "automation/xls/record_stream.h"
#include "automation/xls/xls_book.h"
#include "tests/automation/xls/biff_writer.h"
#include "tests/automation/xls/cell_log.h"

namespace veskaro::automation::xls {
namespace {

// The bytes, offered only through read(), as a compound file's sectors are.
class PiecewiseSource final : public cfb::ByteSource {
public:
    explicit PiecewiseSource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read(std::uint64_t offset, unsigned char* dst, std::size_t n) const override {
        if (offset >= bytes_.size()) return 0;
        n = std::min<std::size_t>(n, bytes_.size() - offset);
        std::memcpy(dst, bytes_.data() + offset, n);
        return n;
    }

private:
    std::vector<unsigned char> bytes_;
};

std::u16string textOf(std::size_t length, char16_t first) {
    std::u16string text(length, first);
    for (std::size_t i = 0; i < length; i += 7) text[i] = static_cast<char16_t>(u'a' + i % 26);
    return text;
}

// Several windows' worth of records of uneven sizes, so that many of them straddle
// a window's end, with a STRING split into CONTINUE records in the middle.
biff::Bytes largeStream() {
    biff::Book book;
    std::vector<std::u16string> strings;
    for (std::size_t i = 0; i < 300; ++i) strings.push_back(textOf(1 + (i * 37) % 60, u'S'));
    book.afterSheets = {biff::sst(strings)};
    biff::Sheet first{"Big", 0, 0, {}};
    for (unsigned row = 0; row < 700; ++row) {
        first.records.push_back(biff::label(row, 0, textOf(1 + (row * 613) % 4000, u'x')));
        first.records.push_back(biff::labelSst(row, 1, row % 300));
        if (row == 350) {
            first.records.push_back(biff::formulaResult(row, 2, 0));
            const std::u16string text = textOf(9000, u'L');
            biff::Record whole = biff::string(text);
            biff::Record head{whole.type, biff::Bytes(whole.data.begin(), whole.data.begin() + 8001)};
            biff::Record tail{0x003C, biff::Bytes{1}};
            tail.data.insert(tail.data.end(), whole.data.begin() + 8001, whole.data.end());
            first.records.push_back(head);
            first.records.push_back(tail);
        }
    }
    book.sheets = {first, {"After", 0, 0, {biff::label(0, 0, u"last sheet")}}};
    return biff::writeStream(book);
}

std::vector<std::vector<std::string>> everyCell(BookReader& book) {
    std::vector<std::vector<std::string>> out;
    for (std::size_t i = 0; i < book.sheets().size(); ++i) {
        test::CellLog log;
        EXPECT_TRUE(book.scanCells(i, log)) << i;
        out.push_back(log.cells);
    }
    return out;
}

TEST(StreamWindows, AWorkbookReadThroughItsSectorsReadsAsWhenReadWhole) {
    const biff::Bytes stream = largeStream();
    ASSERT_GT(stream.size(), 1u << 20);  // several windows
    auto whole = openWorkbookStream(stream);
    auto file = cfb::CompoundFile::openBytes(biff::writeCompound(stream));
    ASSERT_TRUE(file) << file.error().describe();
    auto windowed = openXlsBook(std::move(file.value()), 0);
    ASSERT_TRUE(whole.reader);
    ASSERT_TRUE(windowed.reader);

    const auto cells = everyCell(*whole.reader);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1], std::vector<std::string>{"A1=last sheet"});
    EXPECT_EQ(everyCell(*windowed.reader), cells);
    auto wholeStrings = whole.reader->sharedStrings();
    auto windowedStrings = windowed.reader->sharedStrings();
    ASSERT_TRUE(wholeStrings && windowedStrings);
    ASSERT_EQ(wholeStrings.value()->size(), 300u);
    ASSERT_EQ(windowedStrings.value()->size(), 300u);
    for (std::size_t i = 0; i < 300; ++i) EXPECT_EQ((*windowedStrings.value())[i], (*wholeStrings.value())[i]);
}

TEST(StreamWindows, RecordsHeldPastLaterReadsKeepTheirBytes) {
    const biff::Bytes stream = largeStream();
    RecordStream windowed(WorkbookStream(std::make_shared<PiecewiseSource>(stream)), 0);
    RecordStream whole(stream, 0);
    std::vector<BiffRecord> held, expected;
    for (;;) {
        auto a = windowed.next();
        auto b = whole.next();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a.value().has_value(), b.value().has_value());
        if (!a.value()) break;
        held.push_back(*a.value());
        expected.push_back(*b.value());
        EXPECT_EQ(windowed.peekType(), whole.peekType());
    }
    ASSERT_EQ(held.size(), expected.size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        ASSERT_EQ(held[i].offset, expected[i].offset);
        ASSERT_TRUE(std::equal(held[i].data.begin(), held[i].data.end(), expected[i].data.begin(),
                               expected[i].data.end()))
            << "record " << i;
    }
}

TEST(StreamWindows, AStreamCutShortFailsWhereTheWholeStreamFails) {
    const biff::Bytes full = largeStream();
    for (std::size_t cut : {std::size_t{3}, std::size_t{262'143}, std::size_t{262'146}, full.size() / 2 + 1,
                            full.size() - 2}) {
        SCOPED_TRACE(cut);
        const biff::Bytes stream(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        RecordStream windowed(WorkbookStream(std::make_shared<PiecewiseSource>(stream)), 0);
        RecordStream whole(stream, 0);
        for (;;) {
            auto a = windowed.next();
            auto b = whole.next();
            ASSERT_EQ(a.ok(), b.ok());
            if (!a) {
                EXPECT_EQ(a.error().describe(), b.error().describe());
                break;
            }
            if (!a.value()) break;
        }
    }
}

}  // namespace
}  // namespace veskaro::automation::xls
