// Every file of the shared corpus, whatever its name says, either opens or fails
// cleanly; every encrypted one is refused as encrypted; and the sheet names, cell
// texts, shape texts and notes that the corpus lists for readable workbooks are found
// by the search's own calls. The figures per format are printed.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "automation/excel/application.h"
#include "automation/open/open_book.h"
#include "tests/paths/test_paths.h"
#include "tests/support/corpus_facts.h"

namespace fs = std::filesystem;
using namespace veskaro::automation;

namespace {

using Fact = veskaro::fixtures::CorpusFact;

// Facts the corpus lists from raw part contents that no sheet of the package
// relates to; a spreadsheet application does not show them either.
bool unattached(const std::string& file, const Fact& fact) {
    static const std::vector<std::pair<std::string, std::string>> kOrphanComments = {
        {"odd/calamine__issue_530.xlsx", "comment_text"},  // comments parts without relationships
    };
    for (const auto& [f, kind] : kOrphanComments)
        if (f == file && kind == fact.kind) return true;
    return false;
}

// Files the corpus says a reader could open that are refused on purpose.
bool refusedOnPurpose(const std::string& file) {
    // Its package relationships are not XML; a damaged part makes a package damaged.
    return file == "xlsx/poi__xlsx-corrupted.xlsx";
}

// Formats the engine does not read; their files must be refused cleanly.
bool unreadFormat(const std::string& ext) { return ext == "ods"; }

std::string extensionOf(const fs::path& p) {
    std::string ext = p.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext.empty() ? "(none)" : ext;
}

struct Figures {
    int files = 0, opened = 0, refused = 0, unsupported = 0, facts = 0, found = 0, encrypted = 0, encryptedRefused = 0;
};

// A cell's text as a keyword that stands for itself: the find reads *, ? and ~ (and
// their full-width forms, which fold to them) as wildcards and escapes.
std::string literalKeyword(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = std::string_view(text).substr(i);
        for (const std::string_view special : {"*", "?", "~", "＊", "？", "～"})
            if (rest.starts_with(special)) out += '~';
        out += text[i];
    }
    return out;
}

bool anyCellHolds(Workbook& book, const std::string& text) {
    const std::string keyword = literalKeyword(text);
    for (int i = 1; i <= book.sheets().count(); ++i) {
        try {
            if (book.sheets().item(i).cells().find(keyword)) return true;
        } catch (const EOleSysError&) {
        }
    }
    return false;
}

bool anyShapeHolds(Workbook& book, const std::string& text, const veskaro::rules::CaseFolder& folder) {
    for (int i = 1; i <= book.sheets().count(); ++i) {
        const Shapes shapes = book.sheets().item(i).shapes();
        for (int k = 1; k <= shapes.count(); ++k)
            if (folder.contains(shapes.item(k)->entry().text, text)) return true;
    }
    return false;
}

// What a search for a keyword in no workbook reads: every sheet's cells and shapes.
void readEverything(Workbook& book) {
    for (int i = 1; i <= book.sheets().count(); ++i) {
        try {
            EXPECT_FALSE(book.sheets().item(i).cells().find("\xE2\x81\x82 in no workbook"));
        } catch (const EOleSysError&) {
        }
        const Shapes shapes = book.sheets().item(i).shapes();
        for (int k = 1; k <= shapes.count(); ++k) (void)shapes.item(k)->entry().text.size();
    }
}

// The corpus lists names with blanks at either end trimmed, as it does all texts.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool hasSheet(Workbook& book, const std::string& name) {
    for (int i = 1; i <= book.sheets().count(); ++i)
        if (trimmed(book.sheets().item(i).Name()) == name) return true;
    return false;
}

}  // namespace

TEST(CorpusFacts, EveryFileOpensOrFailsCleanlyAndListedTextsAreFound) {
    const fs::path corpus = veskaro::testpaths::CorpusDir();
    if (!fs::exists(corpus / "expected.tsv")) GTEST_SKIP() << "no corpus at " << corpus;
    const auto facts = veskaro::fixtures::LoadCorpusFacts(corpus);
    auto app = Application::Create();
    std::map<std::string, Figures> figures;
    std::vector<std::string> misses;

    for (const auto& dirEntry : fs::recursive_directory_iterator(corpus)) {
        if (!dirEntry.is_regular_file()) continue;
        const std::string rel = fs::relative(dirEntry.path(), corpus).generic_string();
        if (rel == "expected.tsv" || rel == "SOURCES.md") continue;
        const std::string ext = extensionOf(dirEntry.path());
        Figures& fig = figures[ext];
        ++fig.files;
        const auto it = facts.find(rel);
        const std::vector<Fact> none;
        const auto& fileFacts = it == facts.end() ? none : it->second;
        bool corrupt = false, encrypted = false, opensOk = false;
        for (const auto& f : fileFacts) {
            corrupt |= f.kind == "corrupt";
            encrypted |= f.kind == "encrypted";
            opensOk |= f.kind == "opens_ok";
        }

        const OpenedBook probed = openBook(dirEntry.path().string());
        if (encrypted) {
            ++fig.encrypted;
            if (probed.problem == OpenProblem::Encrypted || (unreadFormat(ext) && !probed.reader)) ++fig.encryptedRefused;
            else misses.push_back(rel + "\tencrypted\tnot reported as encrypted (" + describe(probed.problem) + ")");
        }
        Workbook* book = nullptr;
        try {
            book = &app->WorkBooks().Open(dirEntry.path().string(), true, "");
            ++fig.opened;
        } catch (const EOleSysError&) {
            ++fig.refused;
            if (probed.problem == OpenProblem::Unsupported) ++fig.unsupported;
        }
        EXPECT_FALSE(encrypted && book) << rel << " is encrypted but opened";
        if (!book && opensOk && !corrupt && !encrypted && !unreadFormat(ext) && !refusedOnPurpose(rel))
            misses.push_back(rel + "\topens_ok\trefused: " + describe(probed.problem) + ": " + probed.error.describe());
        if (book) readEverything(*book);
        if (!book || corrupt) {
            app->WorkBooks().Close();
            continue;
        }
        for (const auto& f : fileFacts) {
            if (unattached(rel, f)) continue;
            bool found = true;
            if (f.kind == "sheet_name") found = hasSheet(*book, f.value);
            else if (f.kind == "cell_text") found = anyCellHolds(*book, f.value);
            else if (f.kind == "shape_text" || f.kind == "comment_text")
                found = anyShapeHolds(*book, f.value, app->folder());
            else continue;
            ++fig.facts;
            if (found) ++fig.found;
            else misses.push_back(rel + "\t" + f.kind + "\t" + f.value);
        }
        app->WorkBooks().Close();
    }
    for (const auto& m : misses) ADD_FAILURE() << "not found: " << m;
    std::cout << "format\tfiles\topened\trefused (format not read)\tfacts found/checked\tencrypted refused/listed\n";
    for (const auto& [ext, f] : figures)
        std::cout << ext << "\t" << f.files << "\t" << f.opened << "\t" << f.refused << " (" << f.unsupported << ")\t" << f.found << "/"
                  << f.facts << "\t" << f.encryptedRefused << "/" << f.encrypted << "\n";
    EXPECT_GT(figures["xlsx"].opened, 250);
}
