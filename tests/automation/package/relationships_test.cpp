// Relationship targets resolve the way every package writer means them, and both
// vocabularies (transitional and strict) name the same roles.
#include "automation/package/relationships.h"

#include <gtest/gtest.h>

namespace veskaro::automation::package {
namespace {

// Plain string functions are checked here without opening a package: resolving a relationship
// target from its source part, naming the part that holds a source's relationships, and matching a
// relationship type against a role. An empty source stands for the package itself. Expected part
// names have no leading slash and use forward slashes, the form the other tests use for package
// entries.
struct Target {
    const char* source;
    const char* target;
    const char* part;
};

TEST(PackageRelationships, TargetsResolveAgainstTheSourceFolder) {
    // A target starts from the folder of its source unless it begins with a slash.
    // "../drawings/drawing1.xml" from xl/worksheets/sheet1.xml goes up to xl and gives
    // xl/drawings/drawing1.xml. Four steps up from a folder two deep stop at the root instead of
    // failing. Backslashes count as slashes, and "." and empty segments drop out.
    const Target cases[] = {
        {"", "xl/workbook.xml", "xl/workbook.xml"},
        {"", "/xl/workbook.xml", "xl/workbook.xml"},
        {"", "./xl/workbook.xml", "xl/workbook.xml"},
        {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "\\xl\\worksheets\\sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/worksheets/sheet1.xml", "../drawings/drawing1.xml", "xl/drawings/drawing1.xml"},
        {"xl/worksheets/sheet1.xml", "..\\drawings\\.\\drawing1.xml", "xl/drawings/drawing1.xml"},
        {"xl/worksheets/sheet1.xml", "../../../../xl/comments1.xml", "xl/comments1.xml"},
        {"xl/workbook.xml", "worksheets//sheet1.xml", "xl/worksheets/sheet1.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveTarget(c.source, c.target), c.part) << "\"" << c.target << "\" from \"" << c.source << "\"";
}

TEST(PackageRelationships, RelsPartSitsBesideItsSource) {
    // With no source, both the folder and the file name are empty, which leaves just "_rels/" and
    // ".rels".
    EXPECT_EQ(relsPartName(""), "_rels/.rels");
    EXPECT_EQ(relsPartName("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
    EXPECT_EQ(relsPartName("xl/worksheets/sheet1.xml"), "xl/worksheets/_rels/sheet1.xml.rels");
}

TEST(PackageRelationships, TypesOfBothVocabulariesAreKnownAndLookalikesAreNot) {
    EXPECT_TRUE(typeIs("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet", "worksheet"));
    EXPECT_TRUE(typeIs("http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet", "worksheet"));
    EXPECT_TRUE(typeIs("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument", "officeDocument"));
    // vmlDrawing must not pass for drawing, or legacy VML would be read as a drawing part.
    EXPECT_FALSE(typeIs("http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing", "drawing"));
    // The text ends in "worksheet", but its last segment is longer. The role has to match that
    // whole segment, so a plain suffix test would be wrong.
    EXPECT_FALSE(typeIs("http://example.com/relationships/notaworksheet", "worksheet"));
    // A bare role name without an address before it is no relationship type.
    EXPECT_FALSE(typeIs("worksheet", "worksheet"));
}

}  // namespace
}  // namespace veskaro::automation::package
