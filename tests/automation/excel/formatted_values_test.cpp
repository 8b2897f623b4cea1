// A date, time or percentage cell is found by its formula-bar text in every format, as
// well as by its number; its styles read in part leave it found by the number alone,
// and the workbook is said to be searched in part.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "automation/book/number_text.h"
#include "automation/open/open_book.h"
#include "tests/automation/xls/biff_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xlsb_fixture.h"
#include "tests/support/xlsx_fixture.h"
#include "tools/package_editor.h"

using namespace veskaro;
using fixtures::NumberFormat;
namespace biff = automation::xls::biff;

namespace {

// One cell to write and the text it must be found by. A null notFound skips the negative check;
// when set, it holds the text that a wrong reading of the same value would give.
struct Case {
    const char* name;
    double value;
    NumberFormat format;
    bool date1904 = false;
    bool formula = false;    // the value a formula's cached result
    const char* found;       // the cell is found by this text too
    const char* notFound = nullptr;
};

// The serial 45383 is 2024/4/1 counted from 1900. Counted from 1904 that day is 1462 lower, 43921,
// and the same number read without the 1904 flag would come out as 2020/3/31. Times are fractions
// of a day: 0.5625 * 24 = 13.5 hours, so 13:30:00. The plain date must stay first, as
// StylesReadInPartLeaveTheNumberFound takes front() and looks for "45383".
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"date", 45383, NumberFormat::builtIn(14), false, false, "2024/4/1"},
        {"date from 1904", 43921, NumberFormat::builtIn(14), true, false, "2024/4/1", "2020/3/31"},
        {"the kept 1900/2/29", 60, NumberFormat::builtIn(14), false, false, "1900/2/29"},
        {"date and time", 45383.5625, NumberFormat::builtIn(22), false, false, "2024/4/1 13:30:00"},
        {"time", 0.5625, NumberFormat::builtIn(21), false, false, "13:30:00", "1900/1/0"},
        {"time before ten", 32700.0 / 86400, NumberFormat::custom("h:mm"), false, false, "9:05:00", "09:05"},
        {"date of its own code", 45383, NumberFormat::custom("yyyy\"年\"m\"月\"d\"日\""), false, false, "2024/4/1"},
        {"percent", 0.5, NumberFormat::builtIn(9), false, false, "50%"},
        {"percent with digits", 0.125, NumberFormat::custom("0.0%"), false, false, "12.5%"},
        {"formula's date", 45383, NumberFormat::builtIn(14), false, true, "2024/4/1"},
        {"general number", 45383, NumberFormat{}, false, false, "45383", "2024/4/1"},
    };
    return all;
}

// Every text each cell is passed, by "row:column".
class CellTexts : public automation::CellVisitor {
public:
    // Not collected: the cells under test hold numbers or formulas with a numeric result.
    bool sharedString(std::uint32_t, std::uint32_t, std::uint32_t) override { return true; }
    // Texts are appended in the order they are passed, which the test of every format relies on
    // when it compares by position. Rows and columns count from 1 here, so A1 is "1:1".
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        texts[std::to_string(row) + ":" + std::to_string(column)].emplace_back(text);
        return true;
    }
    std::map<std::string, std::vector<std::string>> texts;
};

// An empty problem means the book opened and its scan ended without an error. Damage is kept
// apart, since a book can be scanned to the end and still have parts that were read incompletely.
struct Read {
    std::vector<std::string> a1;  // the texts of cell A1
    std::vector<automation::ReadError> damage;
    std::string problem;
};

// Scans the first sheet and copies out what the tests need, so nothing in the result depends on
// the reader, which ends with this call.
Read readA1(automation::OpenedBook opened) {
    Read out;
    if (!opened.reader) {
        out.problem = opened.error.describe();
        return out;
    }
    CellTexts cells;
    if (auto scanned = opened.reader->scanCells(0, cells); !scanned) out.problem = scanned.error().describe();
    // A cell that was passed no text gives an empty list here, so the lookups fail as ordinary
    // expectations.
    out.a1 = cells.texts["1:1"];
    out.damage = opened.reader->damage();
    return out;
}

Read readFile(const std::filesystem::path& path) { return readA1(automation::openBook(path.string())); }
// BIFF workbooks are opened from memory, with no file name or extension to go by.
Read readBytes(const biff::Bytes& bytes) { return readA1(automation::openBookBytes(bytes.data(), bytes.size())); }

// Success is judged by why being empty, so the caller must pass it in empty: an older message left
// there would count as a failure.
bool savedXlsx(const Case& c, const std::filesystem::path& path, std::string& why) {
    fixtures::XlsxFixture book;
    book.sheet("Dates");
    if (c.formula) book.formula("A1", "=45383", c.value, c.format);
    else book.number("A1", c.value, c.format);
    if (c.date1904) book.date1904();
    if (!book.save(path)) why = book.error();
    return why.empty();
}

fixtures::XlsbBook xlsbOf(const Case& c) {
    fixtures::XlsbBook book;
    book.date1904 = c.date1904;
    const auto cell = c.formula ? fixtures::XlsbCell::formula("A1", "=45383", c.value) : fixtures::XlsbCell::number("A1", c.value);
    book.addSheet("Dates").cells = {cell.formatted(c.format)};
    return book;
}

// Each of the three kanji in the custom date code shrinks from 3 bytes to 2, so its 21 bytes of
// UTF-8 become 18. If the conversion cannot be done, the text comes back unchanged in UTF-8.
std::string toCodePage932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string in = utf8, out(utf8.size() * 2, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size(), room = out.size();
    const bool done = cd != iconv_t(-1) && iconv(cd, &from, &left, &to, &room) != std::size_t(-1);
    if (cd != iconv_t(-1)) iconv_close(cd);
    if (!done) return utf8;
    // iconv lowers room by what it writes, so the difference is the length used: 42 bytes of
    // buffer with 24 left over gives 18.
    out.resize(out.size() - room);
    return out;
}

// Expects well-formed UTF-8, as continuation bytes are taken without a check. For example E5 B9 B4
// starts as 5, becomes 0x179 with the second byte and 0x5E74 with the third.
std::u16string toUtf16(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;  // the codes here are all in the BMP
        char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : (b & 0x0F);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(static_cast<char16_t>(cp));
        i += n;
    }
    return out;
}

// XF 0 is General and XF 1 has the case's format, which a FORMAT defines when it is a
// code of its own; BIFF5/7 keeps the code in the workbook's code page.
biff::Bytes xlsOf(const Case& c, bool biff8, std::vector<biff::Record> extraGlobals = {}) {
    biff::Book book;
    book.biff8 = biff8;
    // The number must agree with the encoding that toCodePage932 gives the format code below.
    if (!biff8) book.globals.push_back(biff::codePage(932));
    if (c.date1904) book.globals.push_back(biff::dateMode(true));
    std::uint16_t id = c.format.id;
    // A built-in format is written as its id alone; only a custom code needs a FORMAT record to
    // tie the id to it.
    if (!c.format.code.empty()) {
        id = 164;
        book.globals.push_back(biff8 ? biff::format(id, toUtf16(c.format.code))
                                     : biff::formatBytes(id, toCodePage932(c.format.code)));
    }
    book.globals.push_back(biff::xf(biff8, 0));
    book.globals.push_back(biff::xf(biff8, id));
    // Extra records go after both XFs, so an added XF does not shift the index the cell refers to.
    for (auto& r : extraGlobals) book.globals.push_back(std::move(r));
    biff::Sheet sheet;
    sheet.name = "Dates";
    // Row and column count from 0 in the record, unlike in CellTexts; the last argument is the
    // cell's XF index.
    sheet.records = {c.formula ? biff::formulaNumber(0, 0, c.value, 1) : biff::number(0, 0, c.value, 1)};
    book.sheets.push_back(sheet);
    return biff::writeCompound(biff::writeStream(book));
}

// Matches whole texts only: "2024/4/1 13:30:00" does not count as "2024/4/1".
bool has(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A failed ASSERT leaves only this helper, and the calling loop goes on, so the caller has to
// check the size of a1 again before it indexes.
void expectFound(const Read& read, const Case& c, const std::string& format) {
    const std::string where = std::string(c.name) + " as " + format;
    ASSERT_TRUE(read.problem.empty()) << where << ": " << read.problem;
    EXPECT_TRUE(has(read.a1, c.found)) << where;
    if (c.notFound) {
        EXPECT_FALSE(has(read.a1, c.notFound)) << where;
    }
    // The message is built only when the expectation fails, that is when damage has a first
    // element.
    EXPECT_TRUE(read.damage.empty()) << where << ": " << read.damage.front().describe();
}

}  // namespace

TEST(FormattedValues, FoundByTheFormulaBarTextInEveryFormat) {
    fixtures::TempDir dir;
    for (const Case& c : cases()) {
        std::string why;
        const auto xlsx = dir.file("book.xlsx");
        ASSERT_TRUE(savedXlsx(c, xlsx, why)) << c.name << ": " << why;
        const auto xlsb = dir.file("book.xlsb");
        ASSERT_TRUE(fixtures::writeXlsb(xlsb, xlsbOf(c), &why)) << c.name << ": " << why;
        const std::map<std::string, Read> reads = {
            {"xlsx", readFile(xlsx)},
            {"xlsb", readFile(xlsb)},
            {"xls (BIFF8)", readBytes(xlsOf(c, true))},
            {"xls (BIFF5)", readBytes(xlsOf(c, false))},
        };
        for (const auto& [format, read] : reads) {
            expectFound(read, c, format);
            // The number text first (after a formula's own), the formula-bar text after it.
            const std::size_t first = !read.a1.empty() && read.a1.front().starts_with('=') ? 1 : 0;
            ASSERT_GT(read.a1.size(), first) << c.name << " as " << format;
            // The expected text comes from NumberText itself, so this checks that the number is
            // passed and in which place, not how it is spelled.
            EXPECT_EQ(read.a1[first], automation::NumberText(c.value)) << c.name << " as " << format;
        }
    }
}

// Each format has its styles cut in its own way, and each must still give the number and report
// exactly one damaged part. Whether the date text is also passed is left open.
TEST(FormattedValues, StylesReadInPartLeaveTheNumberFound) {
    fixtures::TempDir dir;
    const Case& date = cases().front();
    std::string why;

    const auto xlsx = dir.file("book.xlsx");
    ASSERT_TRUE(savedXlsx(date, xlsx, why)) << why;
    auto editor = fixtures::PackageEditor::open(xlsx, why);
    ASSERT_TRUE(editor) << why;
    // The XML stops inside a tag, while the package around it is committed as a complete one.
    editor->write("xl/styles.xml", "<styleSheet><numFmts><numFmt numFmtId=\"164\"");
    ASSERT_TRUE(editor->commit(why)) << why;
    editor.reset();

    // The cut is made on the entries before they are zipped, so the archive is written normally
    // and only the styles part is short.
    auto entries = fixtures::xlsbEntries(xlsbOf(date), &why);
    ASSERT_FALSE(entries.empty()) << why;
    for (auto& entry : entries)
        if (entry.name == "xl/styles.bin") entry.bytes.resize(entry.bytes.size() - 11);  // the last cell style cut short
    const auto xlsb = dir.file("book.xlsb");
    ASSERT_TRUE(fixtures::writeZip(xlsb, entries, fixtures::ZipMethod::Deflated, &why)) << why;

    // An XF record too short to hold its format.
    const biff::Record cutStyle = biff::Payload().u16(0).u8(14).as(0x00E0);

    // An xls keeps its styles in the same stream as the rest of the globals, so there the damaged
    // part is the stream, not a styles part.
    const std::map<std::string, std::pair<Read, std::string>> reads = {
        {"xlsx", {readFile(xlsx), "xl/styles.xml"}},
        {"xlsb", {readFile(xlsb), "xl/styles.bin"}},
        {"xls", {readBytes(xlsOf(date, true, {cutStyle})), "Workbook"}},
    };
    for (const auto& [format, found] : reads) {
        const auto& [read, part] = found;
        ASSERT_TRUE(read.problem.empty()) << format << ": " << read.problem;
        EXPECT_TRUE(has(read.a1, "45383")) << format;
        ASSERT_EQ(read.damage.size(), 1u) << format;
        EXPECT_EQ(read.damage.front().part, part) << format << ": " << read.damage.front().describe();
    }
}

// Real writers leave FORMAT records whose count says a character more than they hold.
TEST(FormattedValues, ACutFormatCodeIsReadAsFarAsItGoes) {
    // The record declares 9 characters but holds the 8 of "yyyy/m/d". Unlike the cut styles above,
    // this must give the date text and report no damage.
    biff::Book book;
    book.globals = {biff::Payload().u16(164).u16(9).u8(0).raw("yyyy/m/d").as(0x041E), biff::xf(true, 0),
                    biff::xf(true, 164)};
    biff::Sheet sheet;
    sheet.name = "Dates";
    sheet.records = {biff::number(0, 0, 45383, 1)};
    book.sheets.push_back(sheet);
    const Read read = readBytes(biff::writeCompound(biff::writeStream(book)));
    ASSERT_TRUE(read.problem.empty()) << read.problem;
    EXPECT_TRUE(has(read.a1, "2024/4/1"));
    EXPECT_TRUE(read.damage.empty()) << read.damage.front().describe();
}
