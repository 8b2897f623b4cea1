// BIFF5/7 workbooks without a CODEPAGE record: their 8-bit texts are read in the code
// page they look written in, or in the one the user chose.
#include <gtest/gtest.h>

#include "automation/open/open_book.h"
#include "automation/xls/code_page_guess.h"
#include "automation/xls/xls_book.h"
#include "tests/automation/xls/biff_writer.h"
#include "tests/automation/xls/cell_log.h"

namespace veskaro::automation::xls {
namespace {

using biff::Bytes;

TextSample sampleOf(std::string_view text, int times = 1) {
    TextSample sample;
    for (int i = 0; i < times; ++i) sample.add(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    return sample;
}

// "Отчёт о продажах за квартал" and "売上報告書、第一四半期の集計" in their Windows
// code pages, as a Russian or Japanese writer of the time saved them.
constexpr std::string_view kCyrillic1251 =
    "\xCE\xF2\xF7\xB8\xF2 \xEE \xEF\xF0\xEE\xE4\xE0\xE6\xE0\xF5 \xE7\xE0 \xEA\xE2\xE0\xF0\xF2\xE0\xEB";
constexpr std::string_view kCyrillicUtf8 = "Отчёт о продажах за квартал";
constexpr std::string_view kJapanese932 =
    "\x94\x84\x8F\xE3\x95\xF1\x8D\x90\x8F\x91\x81\x41\x91\xE6\x88\xEA\x8E\x6C\x94\xBC\x8A\xFA\x82\xCC\x8F\x57\x8C\x76";
constexpr std::string_view kJapaneseUtf8 = "売上報告書、第一四半期の集計";

TEST(CodePageGuess, SamplesTellTheirPage) {
    struct Case {
        const char* what;
        TextSample sample;
        std::uint16_t expected;
    };
    const std::vector<Case> cases = {
        {"Cyrillic", sampleOf(kCyrillic1251, 8), 1251},
        {"Japanese", sampleOf(kJapanese932, 8), 932},
        {"all ASCII", sampleOf("Quarterly sales report", 8), 1252},
        {"nothing", TextSample{}, 1252},
        {"Western", sampleOf("Le r\xE9sultat de la soci\xE9t\xE9 pour l'ann\xE9\x65 est tr\xE8s bon", 8), 1252},
        // Words the detector places nowhere well: a Central European page scores a
        // little higher, but not enough to leave the Western one.
        {"Western, hard to place", sampleOf("Caf\xE9 cr\xE8me br\xFBl\xE9\x65, d\xE9j\xE0 vu, na\xEFve fa\xE7\x61\x64\x65", 8), 1252},
        // "Příliš žluťoučký kůň úpěl ďábelské ódy..." in windows-1250.
        {"Central European",
         sampleOf(
                  "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1\x62\x65lsk\xE9 \xF3"
                  "dy. Vl\xE1\x64\x61 \xC8\x65sk\xE9 republiky schv\xE1lila "
                  "n\xE1vrh z\xE1kona o st\xE1tn\xEDm rozpo\xE8tu na p"
                  "\xF8\xED\x9At\xED rok, \xF8\x65kl ministr financ\xED.",
                  8),
         1250},
    };
    for (const auto& c : cases) EXPECT_EQ(guessCodePage(c.sample), c.expected) << c.what;
}

TEST(CodePageGuess, TheSampleIsBounded) {
    const std::string big(TextSample::kMaxBytes, 'x');
    TextSample sample = sampleOf(big);
    EXPECT_TRUE(sample.full());
    sample.add(std::span(reinterpret_cast<const unsigned char*>("\xE9"), 1));
    EXPECT_TRUE(sample.ascii());  // nothing is taken once the sample is full
    EXPECT_LE(sample.bytes().size(), TextSample::kMaxBytes);
}

TEST(CodePageGuess, OnlyWindowsPagesAreChoices) {
    for (std::uint16_t page : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 932, 936, 949, 950})
        EXPECT_TRUE(isLegacyCodePageChoice(page)) << page;
    for (std::uint16_t page : {0, 437, 850, 1200, 10000, 65001}) EXPECT_FALSE(isLegacyCodePageChoice(page)) << page;
}

Bytes biff5Without(std::string_view sheetName, std::string_view label) {
    biff::Book book;
    book.biff8 = false;
    std::vector<biff::Record> cells;
    for (unsigned row = 0; row < 6; ++row) cells.push_back(biff::labelBytes(row, 0, label));
    book.sheets.push_back({std::string(sheetName), 0, 0, cells});
    return biff::writeStream(book);
}

TEST(CodePageGuess, Biff5WithoutCodePageIsFoundByItsKeywords) {
    struct Case {
        const char* what;
        std::string_view name, label;
        std::string_view expectedName, expectedLabel;
    };
    const std::vector<Case> cases = {
        {"cp1251", "\xCB\xE8\xF1\xF2 1", kCyrillic1251, "Лист 1", kCyrillicUtf8},
        {"cp932", "\x8F\x57\x8C\x76", kJapanese932, "集計", kJapaneseUtf8},
    };
    for (const auto& c : cases) {
        auto book = openWorkbookStream(biff5Without(c.name, c.label));
        ASSERT_TRUE(book.reader) << c.what << ": " << book.error.describe();
        EXPECT_EQ(book.reader->sheets()[0].name, c.expectedName) << c.what;
        test::CellLog log;
        ASSERT_TRUE(book.reader->scanCells(0, log)) << c.what;
        EXPECT_EQ(log.cells[0], "A1=" + std::string(c.expectedLabel)) << c.what;
    }
}

TEST(CodePageGuess, TheUsersChoiceWinsOverTheGuess) {
    const Bytes stream = biff5Without("\xCB\xE8\xF1\xF2", kCyrillic1251);
    auto book = openWorkbookStream(stream, OpenOptions{1253});
    ASSERT_TRUE(book.reader);
    // 0xCB and 0xE8 in Greek: "Λθ".
    EXPECT_EQ(book.reader->sheets()[0].name.substr(0, 4), "Λθ");
    // Given through the opening of a file, the same.
    OpenedBook opened = openBookBytes(stream.data(), stream.size(), OpenOptions{1253});
    ASSERT_TRUE(opened.reader) << opened.error.describe();
    EXPECT_EQ(opened.reader->sheets()[0].name.substr(0, 4), "Λθ");
    // A workbook that states its page is read in it, whatever the choice.
    biff::Book stated;
    stated.biff8 = false;
    stated.globals.push_back(biff::codePage(1251));
    stated.sheets.push_back({"\xCB\xE8\xF1\xF2", 0, 0, {}});
    auto statedBook = openWorkbookStream(biff::writeStream(stated), OpenOptions{1253});
    ASSERT_TRUE(statedBook.reader);
    EXPECT_EQ(statedBook.reader->sheets()[0].name, "Лист");
}

TEST(BareWorkbookStream, OpensLikeTheSameStreamInACompoundFile) {
    for (bool biff8 : {true, false}) {
        biff::Book book;
        book.biff8 = biff8;
        book.sheets.push_back({"Data", 0, 0, {biff8 ? biff::label(0, 0, u"bare") : biff::labelBytes(0, 0, "bare")}});
        const Bytes stream = biff::writeStream(book);
        OpenedBook opened = openBookBytes(stream.data(), stream.size());
        ASSERT_TRUE(opened.reader) << describe(opened.problem) << ": " << opened.error.describe();
        EXPECT_EQ(opened.reader->sheets()[0].name, "Data");
        test::CellLog log;
        ASSERT_TRUE(opened.reader->scanCells(0, log));
        EXPECT_EQ(log.cells, std::vector<std::string>{"A1=bare"}) << (biff8 ? "BIFF8" : "BIFF5");
    }
}

}  // namespace
}  // namespace veskaro::automation::xls
