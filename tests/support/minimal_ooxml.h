#pragma once
// The smallest workbook package a reader must accept, as editable parts. A test
// changes the one part (its text or its name) that makes the package odd and keeps
// the rest valid, so the failure it sees is the one it meant:
//
//     auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {"合計"});
//     book.workbook.name = "XL/Workbook.xml";
//     book.sharedStrings.reset();            // now a dangling relationship
//     ASSERT_TRUE(writeZip(dir.file("odd.xlsx"), book.entries()));
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/zip_fixture.h"

namespace veskaro::fixtures {

struct MinimalOoxml {
    ZipEntry contentTypes;   // [Content_Types].xml
    ZipEntry rootRels;       // _rels/.rels
    ZipEntry workbook;       // xl/workbook.xml, one sheet named "Sheet1"
    ZipEntry workbookRels;   // xl/_rels/workbook.xml.rels
    ZipEntry sheet;          // xl/worksheets/sheet1.xml
    std::optional<ZipEntry> sharedStrings;  // xl/sharedStrings.xml
    std::vector<ZipEntry> extraParts;       // written after the others

    // In package order: content types first, as Excel writes them.
    std::vector<ZipEntry> entries() const;
    // Swaps the transitional namespaces for the strict ones in every part and marks
    // the workbook strict, as a workbook saved in the strict format is.
    MinimalOoxml& strict();
};

// `cellXml` is the content of <sheetData>. With `sharedStrings` non-empty there is a
// shared-strings part holding them in order, and the workbook relates to it.
MinimalOoxml minimalOoxml(std::string_view cellXml = {}, const std::vector<std::string>& sharedStrings = {});

std::string worksheetXml(std::string_view cellXml);
// Leading or trailing spaces are kept with xml:space="preserve".
std::string sharedStringsXml(const std::vector<std::string>& strings);

}  // namespace veskaro::fixtures
