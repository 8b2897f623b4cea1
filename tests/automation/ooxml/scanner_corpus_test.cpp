// The sheet and shared strings readers' own XML scanner reads every XML member of
// every package in the shared corpus as the same readers on expat do: the same cells
// and strings in the same order, whether the member arrives whole or in odd-sized
// pieces. Damaged members fail both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/ooxml/parts.h"
#include "tests/automation/ooxml/cell_reading.h"
#include "automation/package/relationships.h"
#include "tests/automation/cfb/corpus_files.h"

namespace veskaro::automation::ooxml {
namespace {

using namespace package;

using testing::Reading;
using testing::Record;
using testing::readWith;

template <class Read>
Reading stringsWith(Read read, const PartSource& part) {
    xml::SaxParser parser;
    Reading r;
    auto strings = read(parser, part);
    r.ok = strings.ok();
    if (r.ok) r.cells = strings.value().toVector();
    else r.error = strings.error().describe();
    return r;
}


bool isXmlMember(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = zip::ZipArchive::normalise(name.substr(dot));
    return ext == ".xml" || ext == ".rels" || ext == ".vml";
}

TEST(ScannerCorpus, EveryXmlMemberReadsAsOnExpat) {
    if (!corpus::present()) GTEST_SKIP() << "no corpus at " << corpus::root();
    int members = 0, sheetsWithCells = 0, stringTables = 0;
    for (const auto& file : corpus::allFiles()) {
        const auto ext = corpus::extensionOf(file);
        if (ext != ".xlsx" && ext != ".xlsm") continue;
        auto archive = zip::ZipArchive::openFile((corpus::root() / file).string());
        if (!archive.ok()) continue;  // not a zip at all: no member to compare
        for (const auto& entry : archive->entries()) {
            if (!isXmlMember(entry.name)) continue;
            SCOPED_TRACE(file + " : " + entry.name);
            auto text = archive->readAll(entry, kMaxLargePart);
            if (!text.ok()) continue;  // the zip layer refuses it the same for both
            ++members;
            const auto expat = readWith(scanSheetCellsSax, PartSource::inMemory(entry.name, text.value()));
            if (!expat.cells.empty()) ++sheetsWithCells;
            // From the package (whole or streamed by size), and in pieces that split
            // tags, references and UTF-8 sequences.
            for (const auto& part : {PartSource::inPackage(archive.value(), entry),
                                     PartSource::inPieces(entry.name, text.value(), 4093),
                                     PartSource::inPieces(entry.name, text.value(), 7)}) {
                const auto scanner = readWith(scanSheetCells, part);
                EXPECT_EQ(scanner.ok, expat.ok) << "expat: " << expat.error << "\nscanner: " << scanner.error;
                if (expat.ok) {
                    EXPECT_EQ(scanner.cells, expat.cells);
                }
            }
            // Shared strings the same way: any member read as a shared strings part.
            const auto expatStrings = stringsWith(readSharedStringsSax, PartSource::inMemory(entry.name, text.value()));
            if (!expatStrings.cells.empty()) ++stringTables;
            for (const auto& part : {PartSource::inPackage(archive.value(), entry),
                                     PartSource::inPieces(entry.name, text.value(), 4093)}) {
                const auto scanner = stringsWith(readSharedStrings, part);
                EXPECT_EQ(scanner.ok, expatStrings.ok) << "expat: " << expatStrings.error << "\nscanner: " << scanner.error;
                if (expatStrings.ok) {
                    EXPECT_EQ(scanner.cells, expatStrings.cells);
                }
            }
        }
    }
    EXPECT_GT(members, 0);
    EXPECT_GT(sheetsWithCells, 0);
    EXPECT_GT(stringTables, 0);
}

}  // namespace
}  // namespace veskaro::automation::ooxml
