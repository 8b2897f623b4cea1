#include "tests/support/xlsx_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "tests/support/temp_dir.h"
#include "tests/support/well_formed.h"
#include "tests/support/zip_fixture.h"

namespace veskaro::fixtures {
namespace {

using Parts = std::map<std::string, std::string>;

Parts partsOf(const std::filesystem::path& file) {
    Parts parts;
    if (auto entries = readZip(file))
        for (auto& entry : *entries) parts[entry.name] = std::move(entry.bytes);
    return parts;
}

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of the first `name="..."` at or after `from`.
std::string attributeAfter(const std::string& xml, std::size_t from, const std::string& name) {
    const auto at = xml.find(name + "=\"", from);
    if (at == std::string::npos) return {};
    const auto begin = at + name.size() + 2;
    return xml.substr(begin, xml.find('"', begin) - begin);
}

// The text box is patched into a package libxlsxwriter already finished. A sheet that
// already relates to comments and a chart sheet that already owns drawing1 are where
// such patching collides.
XlsxFixture busyBook() {
    XlsxFixture book;
    book.sheet("Data").number("B1", 3).number("B2", 4).formula("B3", "=B1+B2", 7.0)
        .sheet("Notes").comment("A1", "check the dates", "Mika")
        .textBox("C2", "お支払い期限：2026年12月31日\n\nR&D <team>")
        .richText("A5", {{"Bold ", true}, {"plain"}})
        .chartSheet("Chart", "Q3 totals", "=Data!$B$1:$B$2")
        .sheet("Old", SheetState::Hidden).text("A1", "old")
        .sheet("Secret", SheetState::VeryHidden).formula("A1", "=\"a\"&\"b\"", std::string("ab"));
    return book;
}

TEST(XlsxFixture, TextBoxIsWiredIntoItsSheetBesideComments) {
    TempDir dir;
    auto book = busyBook();
    const auto file = dir.file("busy.xlsx");
    ASSERT_TRUE(book.save(file)) << book.error();
    auto parts = partsOf(file);

    const auto& sheet = parts["xl/worksheets/sheet2.xml"];
    const auto drawingAt = sheet.find("<drawing ");
    ASSERT_NE(drawingAt, std::string::npos);
    EXPECT_LT(drawingAt, sheet.find("<legacyDrawing ")) << "schema order puts <drawing> first";

    const auto id = attributeAfter(sheet, drawingAt, "r:id");
    const auto& rels = parts["xl/worksheets/_rels/sheet2.xml.rels"];
    const auto relAt = rels.find("Id=\"" + id + "\"");
    ASSERT_NE(relAt, std::string::npos) << rels;
    EXPECT_NE(rels.find("/comments\""), std::string::npos) << "the comment relationship must survive";
    const auto target = attributeAfter(rels, rels.rfind("<Relationship ", relAt), "Target");
    ASSERT_EQ(target.rfind("../drawings/", 0), 0u) << target;
    const auto drawingPart = "xl/" + target.substr(3);

    ASSERT_TRUE(parts.contains(drawingPart)) << drawingPart;
    const auto& drawing = parts[drawingPart];
    EXPECT_NE(drawing.find("<a:t>お支払い期限：2026年12月31日</a:t>"), std::string::npos) << drawing;
    EXPECT_NE(drawing.find("<a:t>R&amp;D &lt;team&gt;</a:t>"), std::string::npos) << drawing;
    EXPECT_NE(parts["[Content_Types].xml"].find("PartName=\"/" + drawingPart + "\""), std::string::npos);
    EXPECT_NE(parts["xl/drawings/drawing1.xml"].find("<c:chart "), std::string::npos)
        << "the chart sheet's drawing was overwritten";
}

TEST(XlsxFixture, SheetStatesReachTheWorkbookPart) {
    TempDir dir;
    auto book = busyBook();
    const auto file = dir.file("states.xlsx");
    ASSERT_TRUE(book.save(file)) << book.error();
    const auto workbook = partsOf(file)["xl/workbook.xml"];

    const struct {
        const char* sheet;
        const char* state;
    } cases[] = {{"Data", ""}, {"Notes", ""}, {"Chart", ""}, {"Old", "hidden"}, {"Secret", "veryHidden"}};
    for (const auto& c : cases) {
        const auto at = workbook.find("<sheet name=\"" + std::string(c.sheet) + "\"");
        ASSERT_NE(at, std::string::npos) << c.sheet;
        const auto element = workbook.substr(at, workbook.find('>', at) - at);
        EXPECT_EQ(attributeAfter(element, 0, "state"), c.state) << element;
    }
}

TEST(XlsxFixture, EveryXmlPartStaysWellFormed) {
    TempDir dir;
    for (const char* name : {"busy.xlsx", "busy.xlsm"}) {
        auto book = busyBook();
        const auto file = dir.file(name);
        ASSERT_TRUE(book.save(file)) << book.error();
        const auto parts = partsOf(file);
        ASSERT_FALSE(parts.empty());
        for (const auto& [part, bytes] : parts) {
            if (part.ends_with(".xml") || part.ends_with(".rels")) {
                EXPECT_TRUE(wellFormed(bytes)) << name << ": " << part;
            }
        }
    }
}

TEST(XlsxFixture, MacroEnabledTypeFollowsTheFileName) {
    TempDir dir;
    const struct {
        const char* name;
        bool macroEnabled;
    } cases[] = {{"plain.xlsx", false}, {"macro.xlsm", true}, {"SHOUT.XLSM", true}, {"請求書.xlsm", true}};
    for (const auto& c : cases) {
        XlsxFixture book;
        book.text("A1", "x");
        const auto file = dir.file(c.name);
        ASSERT_TRUE(book.save(file)) << book.error();
        const auto types = partsOf(file)["[Content_Types].xml"];
        EXPECT_EQ(types.find("macroEnabled.main+xml") != std::string::npos, c.macroEnabled) << c.name;
        EXPECT_EQ(types.find("sheet.main+xml") != std::string::npos, !c.macroEnabled) << c.name;
    }
}

// make_examples relies on this to reproduce the committed example files.
TEST(XlsxFixture, SavingTwiceGivesTheSameBytes) {
    TempDir dir;
    auto book = busyBook();
    ASSERT_TRUE(book.save(dir.file("one.xlsm"))) << book.error();
    ASSERT_TRUE(book.save(dir.file("two.xlsm"))) << book.error();
    EXPECT_EQ(fileBytes(dir.file("one.xlsm")), fileBytes(dir.file("two.xlsm")));
}

TEST(XlsxFixture, FailedSaveLeavesNoFileAndSaysWhy) {
    TempDir dir;
    const struct {
        const char* why;
        XlsxFixture book;
    } cases[] = {
        {"sheet name with a bracket", XlsxFixture().sheet("Bad[name]").text("A1", "x")},
        {"duplicate sheet name", XlsxFixture().sheet("Same").sheet("same")},
        {"rich text with one run", XlsxFixture().richText("A1", {{"only", true}})},
    };
    for (auto c : cases) {
        const auto file = dir.file("failed.xlsx");
        EXPECT_FALSE(c.book.save(file)) << c.why;
        EXPECT_FALSE(c.book.error().empty()) << c.why;
        EXPECT_FALSE(std::filesystem::exists(file)) << c.why;
    }
}

TEST(CellRef, ReadsA1Names) {
    const struct {
        const char* name;
        std::uint32_t row;
        std::uint16_t col;
    } cases[] = {{"A1", 0, 0}, {"b3", 2, 1}, {"Z10", 9, 25}, {"AA1", 0, 26}, {"XFD1048576", 1048575, 16383}};
    for (const auto& c : cases) {
        const CellRef ref(c.name);
        EXPECT_EQ(ref.row, c.row) << c.name;
        EXPECT_EQ(ref.col, c.col) << c.name;
    }
}

TEST(CellRef, RejectsWhatIsNoCell) {
    for (const char* name : {"", "A", "1", "A0", "1A", "A1 ", "XFE1", "A1048577", "AAAAAAA1", "A99999999999"})
        EXPECT_THROW(CellRef{name}, std::invalid_argument) << '"' << name << '"';
}

}  // namespace
}  // namespace veskaro::fixtures
