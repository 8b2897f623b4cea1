/*
 * Writes small zip archives with writeZip and reads them back three ways: through readZip, as raw
 * header bytes, and with libzip itself. The later tests turn to the packages minimalOoxml builds,
 * checking their parts against one another and their namespaces after strict(). Archives are
 * written inside a TempDir that each writing test declares first, while the package tests work on
 * entries in memory alone.
 */
#include "tests/support/zip_fixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <iterator>
#include <set>

#include "tests/support/minimal_ooxml.h"
#include "tests/support/temp_dir.h"
#include "tests/support/well_formed.h"

namespace veskaro::fixtures {
namespace {

// Zip headers keep numbers low byte first, so the loop starts at the highest byte and shifts the
// rest in below it: 00 00 00 F0 gives 0xF0000000. The cast to unsigned char keeps a byte such as
// 0xF0 from being sign-extended and filling the upper bits. The caller must make sure that four
// bytes exist from `at` on.
std::uint32_t le32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(WriteZip, KeepsNamesBytesAndMethodsAsGiven) {
    TempDir dir;
    const std::string xml(2000, 'x');
    // Entries without a method must follow the archive's, and the others must keep their own. In
    // the Stored pass the third entry still has to come back Deflated, in the Deflated pass the
    // second one Stored.
    for (ZipMethod archiveMethod : {ZipMethod::Stored, ZipMethod::Deflated}) {
        const std::vector<ZipEntry> entries{
            {"xl\\workbook.xml", xml},
            {"XL/Worksheets/Sheet1.XML", xml, ZipMethod::Stored},
            {"xl/名前.xml", "<a>名前</a>", ZipMethod::Deflated},
            {"xl/empty.xml", ""},
        };
        // The directory outlives the loop, so the second pass writes over the first one's archive
        // and must still end up with exactly these four entries.
        const auto file = dir.file("odd.zip");
        std::string why;
        ASSERT_TRUE(writeZip(file, entries, archiveMethod, &why)) << why;
        const auto read = readZip(file);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ((*read)[i].name, entries[i].name);
            EXPECT_EQ((*read)[i].bytes, entries[i].bytes) << entries[i].name;
            // With no bytes to pack, the method of an empty entry says nothing about its content,
            // so only its name and emptiness are compared.
            if (!entries[i].bytes.empty()) {
                EXPECT_EQ((*read)[i].method, entries[i].method.value_or(archiveMethod)) << entries[i].name;
            }
        }
    }
}

TEST(WriteZip, DeclaredSizeReplacesTheTrueOneInBothHeaders) {
    TempDir dir;
    const auto file = dir.file("huge.zip");
    // About 3.75 GiB: far over readZip's 64 MiB limit, yet below 0xFFFFFFFF, which zip reserves to
    // point at a zip64 size.
    constexpr std::uint32_t kClaimed = 0xF0000000;
    ZipEntry huge{"xl/sharedStrings.xml", "<sst/>", ZipMethod::Stored, kClaimed};
    ASSERT_TRUE(writeZip(file, {huge, {"xl/workbook.xml", "<workbook/>"}}));

    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The fixed part of a local header is 30 bytes long and holds the uncompressed size at offsets
    // 22 to 25. The check keeps le32At inside the string, and the first entry's header starts the
    // file.
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(le32At(bytes, 22), kClaimed) << "local header of the first entry";

    int code = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr);
    // Opening an archive makes libzip read the central directory, so these sizes come from the
    // second copy of the header, not the one checked above.
    zip_stat_t stat;
    ASSERT_EQ(zip_stat(archive, "xl/sharedStrings.xml", 0, &stat), 0);
    EXPECT_EQ(stat.size, kClaimed) << "central directory";
    ASSERT_EQ(zip_stat(archive, "xl/workbook.xml", 0, &stat), 0);
    EXPECT_EQ(stat.size, 11u) << "entries without a declared size keep the true one";
    zip_discard(archive);
    // One oversized claim refuses the whole archive, although the second entry is an ordinary one.
    EXPECT_FALSE(readZip(file)) << "readZip must not allocate what a header claims";
}

// Each relationship target and content-type override must name a part that exists,
// or the minimal package is not the valid baseline tests assume it is.
void expectConsistent(const MinimalOoxml& book, const std::string& label) {
    // All names are gathered before any reference is checked, because a part may point at one that
    // comes later in the list.
    std::set<std::string> names;
    for (const auto& entry : book.entries()) names.insert(entry.name);
    for (const auto& entry : book.entries()) {
        EXPECT_TRUE(wellFormed(entry.bytes)) << label << ": " << entry.name;
        // A relationship target is relative to the folder of the part that owns it. The workbook
        // lies in xl/, so its target "styles.xml" means "xl/styles.xml"; targets in other parts
        // are taken from the package root.
        const auto base = entry.name == "xl/_rels/workbook.xml.rels" ? std::string("xl/") : std::string();
        for (auto at = entry.bytes.find("Target=\""); at != std::string::npos;
             at = entry.bytes.find("Target=\"", at + 1)) {
            // Eight is the length of Target=" with its opening quote, so the name runs from here
            // up to the closing quote.
            const auto begin = at + 8;
            const auto target = base + entry.bytes.substr(begin, entry.bytes.find('"', begin) - begin);
            EXPECT_TRUE(names.contains(target)) << label << ": " << entry.name << " -> " << target;
        }
        for (auto at = entry.bytes.find("PartName=\"/"); at != std::string::npos;
             at = entry.bytes.find("PartName=\"/", at + 1)) {
            // Eleven characters cover PartName="/ including the slash, since overrides start at
            // the root with a slash and entry names have none.
            const auto begin = at + 11;
            const auto part = entry.bytes.substr(begin, entry.bytes.find('"', begin) - begin);
            EXPECT_TRUE(names.contains(part)) << label << ": override for missing " << part;
        }
    }
}

TEST(MinimalOoxml, DefaultPartsAreAConsistentPackage) {
    const std::string cells = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>42</v></c></row>)";
    expectConsistent(minimalOoxml(), "empty");
    expectConsistent(minimalOoxml(cells, {"合計", " padded ", "R&D <1>"}), "shared strings");
    expectConsistent(minimalOoxml(cells, {"合計"}).strict(), "strict");
    // The sixth part appears only when shared strings are given.
    EXPECT_EQ(minimalOoxml().entries().size(), 5u);
    EXPECT_EQ(minimalOoxml(cells, {"a"}).entries().size(), 6u);
}

TEST(MinimalOoxml, StrictLeavesNoTransitionalNamespace) {
    auto book = minimalOoxml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {"x"});
    // The extra part has to be added before strict() runs, so that its transitional namespace must
    // be rewritten along with those of the built-in parts.
    book.extraParts.push_back(
        {"xl/styles.xml", "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"});
    book.strict();
    for (const auto& entry : book.entries()) {
        EXPECT_EQ(entry.bytes.find("schemas.openxmlformats.org/spreadsheetml"), std::string::npos) << entry.name;
        EXPECT_EQ(entry.bytes.find("schemas.openxmlformats.org/officeDocument"), std::string::npos) << entry.name;
    }
    EXPECT_NE(book.workbook.bytes.find("conformance=\"strict\""), std::string::npos);
    EXPECT_NE(book.rootRels.bytes.find("http://schemas.openxmlformats.org/package/2006/relationships"),
              std::string::npos) << "package-level namespaces are the same in both vocabularies";
}

}  // namespace
}  // namespace veskaro::fixtures
