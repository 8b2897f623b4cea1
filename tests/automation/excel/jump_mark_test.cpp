// Where an opened workbook is shown: the viewer is sent to a shape by its name only
// when the file stores that name and no other shape of the workbook has it; a name
// the reader made up, a repeated one or a note sends it to the cell under the
// shape's corner (the note's own cell). Workbooks of each format are built in code
// and opened through the engine, as a double-clicked hit opens them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "automation/excel/application.h"
#include "automation/xls/obj_record.h"
#include "tests/automation/xls/biff_builder.h"
#include "tests/automation/xls/biff_writer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xlsb_fixture.h"
#include "tests/support/xlsx_fixture.h"

namespace veskaro::automation {
namespace {

namespace build = xls::build;

// The sheet's drawing records as the writer lays them between BOF and EOF.
std::vector<xls::biff::Record> asRecords(const build::Sheet& sheet) {
    std::vector<xls::biff::Record> out;
    for (const xls::BiffRecord& r : sheet.records()) out.push_back({r.type, {r.data.begin(), r.data.end()}});
    return out;
}

// "Boxes": a text box whose drawing names it, one it does not name (the reader calls
// it "Text Box 2"), a note at B2 and a shape named "Same"; "More": another "Same".
bool writeXls(const std::filesystem::path& path) {
    const auto rec = [](std::uint16_t type, build::Bytes data) { return std::pair{type, std::move(data)}; };
    const auto boxes = build::serialise(build::sheetDrawing({
        build::shape(build::spec(1025).named(u"Summary").corner(3, 7)),
        build::shape(build::spec(1026).corner(5, 9)),
        build::shape(build::spec(1027).corner(9, 9)),
        build::shape(build::spec(1028).named(u"Same").corner(1, 3)),
    }));
    build::Sheet first;
    first.drawing(boxes, {{rec(build::kObj, build::obj8(xls::kTextBoxObject, 1))},
                          {rec(build::kObj, build::obj8(xls::kTextBoxObject, 2))},
                          {rec(build::kObj, build::obj8(xls::kNoteObject, 3))},
                          {rec(build::kObj, build::obj8(xls::kRectangleObject, 4))}});
    first.add(build::kNote, build::note8(1, 1, 3));
    build::Sheet second;
    second.drawing(build::serialise(build::sheetDrawing({build::shape(build::spec(1025).named(u"Same").corner(0, 0))})),
                   {{rec(build::kObj, build::obj8(xls::kRectangleObject, 1))}});
    xls::biff::Book book;
    book.sheets = {{"Boxes", 0, 0, asRecords(first)}, {"More", 0, 0, asRecords(second)}};
    const auto bytes = xls::biff::writeCompound(xls::biff::writeStream(book));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

struct Case {
    const char* what;
    const char* file;
    const char* sheet;
    int shape;  // 1-based on the sheet
    const char* mark;
};

class JumpMarkTest : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.set("VESKARO_VIEWER", std::nullopt);
        fixtures::XlsxFixture xlsx;
        xlsx.sheet("Data").text("A1", "x")
            .sheet("Boxes").textBox("A1", "first box").textBox("C3", "second box")
            .sheet("Bob's notes").comment("D4", "a note")
            .sheet("One").textBox("B2", "first").sheet("Two").textBox("E8", "second");
        ASSERT_TRUE(xlsx.save(dir_.file("book.xlsx"))) << xlsx.error();
        fixtures::XlsbBook xlsb;
        fixtures::XlsbSheet& sheet = xlsb.addSheet("My sheet");
        sheet.textBoxes.push_back({.row = 3, .col = 1, .text = "box"});
        sheet.notes.push_back({"F9", "a note"});
        std::string why;
        ASSERT_TRUE(fixtures::writeXlsb(dir_.file("book.xlsb"), xlsb, &why)) << why;
        ASSERT_TRUE(writeXls(dir_.file("book.xls")));
    }

    // What the viewer is handed once the shape is selected.
    std::string urlFor(const Case& c) {
        auto app = Application::Create();
        app->setViewerSetting("my-viewer");
        std::string url;
        app->setViewerStarter([&url](const viewer::ViewerChoice&, const std::string& argument) {
            url = argument;
            return true;
        });
        Workbook& book = app->WorkBooks().Open(dir_.file(c.file).string());
        Worksheet& sheet = book.WorkSheets(c.sheet);
        sheet.Activate();
        const Shapes shapes = sheet.shapes();
        const auto shape = shapes.item(c.shape);
        shape->Select();
        app->setVisible(true);
        return url;
    }

    fixtures::ScopedEnvironment environment_;
    fixtures::TempDir dir_;
};

TEST_F(JumpMarkTest, ShapeByItsStoredUniqueNameElseByTheCellUnderItsCorner) {
    const Case cases[] = {
        {".xlsx text box, its name stored, the only one", "book.xlsx", "Boxes", 2, "TextBox 2"},
        {".xlsx text boxes of one name on two sheets", "book.xlsx", "Two", 1, "Two.J12"},
        {".xlsx note, on a sheet named with a blank and a quote", "book.xlsx", "Bob's notes", 1, "'Bob''s notes'.D4"},
        {".xlsb text box, its name stored, the only one", "book.xlsb", "My sheet", 1, "TextBox 1"},
        {".xlsb note", "book.xlsb", "My sheet", 2, "'My sheet'.F9"},
        {".xls text box named in the drawing", "book.xls", "Boxes", 1, "Summary"},
        {".xls text box with a made-up name", "book.xls", "Boxes", 2, "Boxes.F10"},
        {".xls note", "book.xls", "Boxes", 3, "Boxes.B2"},
        {".xls shapes of one stored name on two sheets", "book.xls", "More", 1, "More.A1"},
    };
    for (const Case& c : cases) EXPECT_EQ(urlFor(c), viewer::FileUrl(dir_.file(c.file).string(), c.mark)) << c.what;
}

}  // namespace
}  // namespace veskaro::automation
