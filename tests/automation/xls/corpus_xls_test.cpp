// Every legacy workbook of the shared corpus opens or is refused cleanly, and the sheet
// names and cell texts the corpus lists for the ones that open are found.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "automation/open/open_book.h"
#include "tests/support/corpus_facts.h"
#include "tests/automation/cfb/corpus_files.h"

namespace veskaro::automation::xls {
namespace {

using Fact = fixtures::CorpusFact;

std::map<std::string, std::vector<Fact>> xlsFacts() {
    return fixtures::LoadCorpusFacts(corpus::root(), [](const std::string& file, const std::string&) {
        return corpus::extensionOf(file) == ".xls";
    });
}

// Everything a search reads of one workbook: sheet names and every cell's text.
struct BookTexts {
    std::set<std::string> sheetNames;
    std::vector<std::string> cells;
};

class Collect : public CellVisitor {
public:
    Collect(const SharedStrings* strings, std::vector<std::string>& out) : strings_(strings), out_(out) {}
    bool sharedString(std::uint32_t, std::uint32_t, std::uint32_t index) override {
        if (strings_ && index < strings_->size()) out_.emplace_back((*strings_)[index]);
        return true;
    }
    bool text(std::uint32_t, std::uint32_t, std::string_view text) override {
        out_.emplace_back(text);
        return true;
    }

private:
    const SharedStrings* strings_;
    std::vector<std::string>& out_;
};

BookTexts readAll(BookReader& book) {
    BookTexts out;
    auto strings = book.sharedStrings();
    for (std::size_t i = 0; i < book.sheets().size(); ++i) {
        out.sheetNames.insert(book.sheets()[i].name);
        Collect collect(strings ? strings.value() : nullptr, out.cells);
        (void)book.scanCells(i, collect);
        (void)book.shapes(i);
    }
    return out;
}

// The corpus lists names trimmed; a few sheets end with a space ("TS_All Prods "),
// which the name keeps, as the sheet's tab shows it.
bool hasTrimmedName(const BookTexts& texts, const std::string& value) {
    for (const auto& name : texts.sheetNames) {
        const auto end = name.find_last_not_of(' ');
        if (end != std::string::npos && name.substr(0, end + 1) == value) return true;
    }
    return false;
}

bool anyCellHolds(const BookTexts& texts, const std::string& value) {
    for (const auto& cell : texts.cells)
        if (cell.find(value) != std::string::npos) return true;
    return false;
}

TEST(CorpusXls, EveryWorkbookOpensOrIsRefusedAndListedTextsAreFound) {
    if (!corpus::present()) GTEST_SKIP() << "no corpus at " << corpus::root();
    const auto facts = xlsFacts();
    int opened = 0, refused = 0, encrypted = 0, checked = 0, found = 0;
    std::vector<std::string> misses;
    for (const std::string& rel : corpus::allFiles()) {
        if (corpus::extensionOf(rel) != ".xls") continue;
        SCOPED_TRACE(rel);
        const auto it = facts.find(rel);
        const std::vector<Fact> none;
        const auto& fileFacts = it == facts.end() ? none : it->second;
        std::set<std::string> kinds;
        for (const auto& f : fileFacts) kinds.insert(f.kind);

        OpenedBook book = openBook((corpus::root() / rel).string());
        if (kinds.count("encrypted")) {
            EXPECT_EQ(book.problem, OpenProblem::Encrypted) << book.error.describe();
            ++encrypted;
            continue;
        }
        if (!book.reader) {
            ++refused;
            EXPECT_FALSE(book.error.expected.empty());
            if (kinds.count("opens_ok")) ADD_FAILURE() << rel << " refused: " << book.error.describe();
            continue;
        }
        ++opened;
        const BookTexts texts = readAll(*book.reader);
        if (kinds.count("corrupt") || corpus::isFuzzArtifact(rel)) continue;
        for (const auto& f : fileFacts) {
            bool hit = false;
            if (f.kind == "sheet_name") hit = texts.sheetNames.count(f.value) > 0 || hasTrimmedName(texts, f.value);
            else if (f.kind == "cell_text") hit = anyCellHolds(texts, f.value);
            else continue;
            ++checked;
            if (hit) ++found;
            else misses.push_back(rel + "\t" + f.kind + "\t" + f.value);
        }
    }
    for (const auto& m : misses) ADD_FAILURE() << "not found: " << m;
    std::cout << ".xls: opened " << opened << ", refused " << refused << ", encrypted "
              << encrypted << "; facts found " << found << " of " << checked << "\n";
    EXPECT_GT(opened, 250);
}

}  // namespace
}  // namespace veskaro::automation::xls
