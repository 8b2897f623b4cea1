// Every .xlsb of the shared corpus opens, or is refused for a reason (encryption);
// the sheet names, cell texts, shape texts and notes the corpus lists for it are found.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>

#include "tests/automation/xlsb/xlsb_probe.h"
#include "tests/paths/test_paths.h"
#include "tests/support/corpus_facts.h"

namespace fs = std::filesystem;

namespace veskaro::automation::xlsb {
namespace {

using Fact = fixtures::CorpusFact;

// The map's keys have to match the path the test builds for its lookup: relative to the corpus,
// with forward slashes. The filter decides by the file name alone and ignores the second argument.
std::map<std::string, std::vector<Fact>> loadFacts(const fs::path& corpus) {
    return fixtures::LoadCorpusFacts(corpus, [](const std::string& file, const std::string&) {
        return file.ends_with(".xlsb");
    });
}

// All texts a search would look at in one workbook.
struct Contents {
    std::vector<std::string> sheets, cells, shapes;
};

Contents readAll(BookReader& book) {
    Contents out;
    for (std::size_t s = 0; s < book.sheets().size(); ++s) {
        out.sheets.push_back(book.sheets()[s].name);
        // Scanning a chart sheet for cells ends in an error, so that step is passed over; its name
        // and shapes are still gathered.
        if (book.sheets()[s].kind != SheetKind::Chartsheet)
            for (auto& cell : probe::scanBookSheet(book, s).cells) out.cells.push_back(std::move(cell.text));
        for (auto& shape : probe::sheetShapes(book, s).shapes) out.shapes.push_back(std::move(shape.text));
    }
    return out;
}

// With whole set a text must equal the value; otherwise the value may stand anywhere inside it, so
// "port" is found in "report". An empty list holds nothing.
bool anyHolds(const std::vector<std::string>& texts, const std::string& value, bool whole) {
    for (const auto& t : texts)
        if (whole ? t == value : t.find(value) != std::string::npos) return true;
    return false;
}

TEST(XlsbCorpus, EveryBinaryPackageOpensOrIsRefusedAndListedTextsAreFound) {
    const fs::path corpus = veskaro::testpaths::CorpusDir();
    if (!fs::exists(corpus / "expected.tsv")) GTEST_SKIP() << "no corpus at " << corpus;
    const auto facts = loadFacts(corpus);
    int files = 0, opened = 0, encrypted = 0, expected = 0, found = 0;

    for (const auto& dirEntry : fs::recursive_directory_iterator(corpus)) {
        if (!dirEntry.is_regular_file() || dirEntry.path().extension() != ".xlsb") continue;
        ++files;
        const std::string rel = fs::relative(dirEntry.path(), corpus).generic_string();
        const auto it = facts.find(rel);
        // A named vector that outlives the conditional below, so fileFacts can refer to it,
        // without a copy, when the corpus lists nothing for the file.
        const std::vector<Fact> none;
        const auto& fileFacts = it == facts.end() ? none : it->second;
        bool isEncrypted = false;
        for (const auto& f : fileFacts) isEncrypted |= f.kind == "encrypted";

        const OpenedBook book = automation::openBook(dirEntry.path().string());
        // Decided before the reader is looked at: for these files a refusal is the right result,
        // but it must be the one for encryption, and no listed text can be looked for.
        if (isEncrypted) {
            ++encrypted;
            EXPECT_EQ(book.problem, OpenProblem::Encrypted) << rel;
            continue;
        }
        // A refused file fails the test but not the loop, so one run names all the files that do
        // not open.
        if (!book.reader) {
            ADD_FAILURE() << rel << " refused: " << book.error.describe();
            continue;
        }
        ++opened;
        const Contents contents = readAll(*book.reader);
        for (const auto& f : fileFacts) {
            bool hit = false;
            // Sheet names must match whole, while cell and shape texts may be a part of what was
            // read. Notes are looked for among the shapes, where the probe puts them.
            if (f.kind == "sheet_name") hit = anyHolds(contents.sheets, f.value, true);
            else if (f.kind == "cell_text") hit = anyHolds(contents.cells, f.value, false);
            else if (f.kind == "shape_text" || f.kind == "comment_text") hit = anyHolds(contents.shapes, f.value, false);
            else continue;
            // Counted after the kinds this test does not know have been passed over, so the
            // printed total covers just the facts that were looked for.
            ++expected;
            if (hit) ++found;
            else ADD_FAILURE() << "not found: " << rel << "\t" << f.kind << "\t" << f.value;
        }
    }
    std::cout << files << " .xlsb files: " << opened << " opened, " << encrypted << " refused as encrypted; facts found "
              << found << "/" << expected << "\n";
    // With no .xlsb file at all the loop checks nothing, and the test would pass without having
    // opened a workbook.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace veskaro::automation::xlsb
