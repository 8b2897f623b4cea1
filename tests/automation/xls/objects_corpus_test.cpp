// Real legacy workbooks: the texts that the corpus lists for their text boxes,
// shapes and notes are found among the objects read from their worksheets, and no
// worksheet of any of them upsets the reader.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "automation/xls/sheet_objects.h"
#include "text/utf.h"
#include "tests/support/corpus_facts.h"
#include "tests/automation/cfb/corpus_files.h"
#include "tests/automation/xls/corpus_sheets.h"

namespace veskaro::automation::xls {
namespace {

using Fact = fixtures::CorpusFact;

// Groups the facts by workbook path, keeping only .xls files and the two kinds whose texts belong
// to drawing objects, so a workbook is opened once however many texts are listed for it.
std::map<std::string, std::vector<Fact>> objectFacts() {
    return fixtures::LoadCorpusFacts(corpus::root(), [](const std::string& file, const std::string& kind) {
        return corpus::extensionOf(file) == ".xls" && (kind == "shape_text" || kind == "comment_text");
    });
}

// Decodes byte strings by taking each byte as the code point of the same number: 0xE9 becomes
// U+00E9, two bytes in UTF-8. No code page is looked up, so Cyrillic bytes would come out as
// Western letters.
std::string latin1(std::span<const unsigned char> bytes) {
    std::string out;
    for (unsigned char c : bytes) text::AppendUtf8(out, c);
    return out;
}

// Joins the objects of the worksheets in sheet order. A sheet with an error still adds the objects
// it returned; the error is passed on only when the caller gives a list.
std::vector<ShapeEntry> allObjects(const stream::WorkbookStream& book, std::vector<ReadError>* errors = nullptr) {
    std::vector<ShapeEntry> out;
    for (const auto& sheet : book.sheets) {
        SheetObjects objects = readSheetObjects(sheet.records, sheet.biff8, latin1);
        if (objects.error && errors) errors->push_back(*objects.error);
        out.insert(out.end(), objects.shapes.begin(), objects.shapes.end());
    }
    return out;
}

// Facts the reader cannot give, each for its reason.
const std::map<std::string, std::string>& knownMisses() {
    // Keys are paths relative to the corpus root, spelled as in the facts. An entry covers its
    // whole file, so it would also hide a new miss there.
    static const std::map<std::string, std::string> misses = {
        {"encrypted/poi__50833.xls", "encrypted: the records must be decrypted first, which is the workbook reader's part"},
        {"odd/poi__clusterfuzz-testcase-minimized-POIHSSFFuzzer-4657005060816896.xls",
         "a fuzzer's case whose compound-file directory is damaged: the compound-file reader refuses it"},
    };
    return misses;
}

TEST(XlsObjectsCorpus, ListedShapeAndNoteTextsAreFound) {
    if (!corpus::present()) GTEST_SKIP() << "no corpus at " << corpus::root();
    int expected = 0, found = 0, foundAsKind = 0, excused = 0;
    for (const auto& [file, facts] : objectFacts()) {
        SCOPED_TRACE(file);
        const auto book = stream::readWorksheets((corpus::root() / file).string());
        // An encrypted book gives no objects, so each of its facts must be excused by a known miss
        // or it fails.
        const auto objects = book.encrypted ? std::vector<ShapeEntry>{} : allObjects(book);
        for (const Fact& fact : facts) {
            ++expected;
            bool any = false, asKind = false;
            for (const ShapeEntry& object : objects) {
                if (object.text.find(fact.value) == std::string::npos) continue;
                any = true;
                // A shape text found only in a note counts as found but not as its listed kind.
                // The loop goes on after a match because a later object with the same text may be
                // of the right kind.
                asKind |= object.note == (fact.kind == "comment_text");
            }
            found += any;
            foundAsKind += asKind;
            if (any) continue;
            if (knownMisses().count(file)) {
                ++excused;
                continue;
            }
            ADD_FAILURE() << "not found: " << fact.kind << " \"" << fact.value << "\" among " << objects.size()
                          << " objects " << book.unreadable;
        }
    }
    std::cout << "shape and note texts: " << found << " of " << expected << " found (" << foundAsKind
              << " as the listed kind), " << excused << " known misses\n";
    // Without this, a corpus that lists no such texts would pass with nothing checked.
    EXPECT_GT(expected, 0);
}

// Every worksheet of every legacy workbook, sound or not, is read without a crash;
// sound ones are read without damage reported.
TEST(XlsObjectsCorpus, EveryWorksheetReadsCleanly) {
    if (!corpus::present()) GTEST_SKIP() << "no corpus at " << corpus::root();
    const auto corrupt = corpus::filesWithFact("corrupt");
    int books = 0, objects = 0;
    for (const std::string& file : corpus::allFiles()) {
        if (corpus::extensionOf(file) != ".xls") continue;
        const auto book = stream::readWorksheets((corpus::root() / file).string());
        if (book.encrypted || book.sheets.empty()) continue;
        std::vector<ReadError> errors;
        objects += static_cast<int>(allObjects(book, &errors).size());
        ++books;
        // This has to come after the read: damaged files and fuzz cases must still get through
        // allObjects, and only their reported errors are let go.
        if (corrupt.count(file) || corpus::isFuzzArtifact(file)) continue;
        for (const ReadError& error : errors) ADD_FAILURE() << file << ": " << error.describe();
    }
    std::cout << books << " legacy workbooks, " << objects << " drawing objects\n";
    EXPECT_GT(books, 0);
}

}  // namespace
}  // namespace veskaro::automation::xls
