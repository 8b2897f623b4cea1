// A workbook examined through its stored record gives what its file gives: the same
// hits at the same places, the same open errors and the same parts read in part,
// for every kind of request. The record is made while the file is examined, and that
// examination must itself give what a plain one gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "automation/excel/application.h"
#include "automation/stored/book_recording.h"
#include "automation/stored/stored_format.h"
#include "tests/support/hostile_books.h"
#include "tests/support/minimal_ooxml.h"
#include "tests/paths/test_paths.h"
#include "tests/support/temp_dir.h"
#include "worker/book_examination.h"

using namespace veskaro;
namespace fs = std::filesystem;
using automation::stored::BookRecord;

namespace {

struct Request {
    const char* words;
    bool text, sheetNames, fileNames;
};

// Short, long, wildcard, width-folded, Japanese, names, and keywords nothing holds.
const Request kRequests[] = {
    {"a", true, false, false},
    {"the total", true, true, false},
    {"*", true, false, false},
    {"?a*e", true, false, true},
    {"ＳＨＥＥＴ 合計", true, true, true},
    {"sheet xls", false, true, true},
    {"qqzzxxnothing", true, false, false},
};

worker::SearchRequest requestOf(const Request& r) {
    worker::SearchRequest request;
    std::istringstream words(r.words);
    for (std::string w; words >> w;) request.searchWords.push_back(w);
    request.chkText = r.text;
    request.chkSheetname = r.sheetNames;
    request.chkFilename = r.fileNames;
    return request;
}

std::string describe(const worker::BookOutcome& o) {
    std::ostringstream out;
    out << "open error " << o.openError << " no file " << o.noFile << " complete " << o.complete << "\n";
    for (const auto& p : o.problems) out << "problem " << p << "\n";
    for (const auto& u : o.unreadable) out << "unreadable " << u << "\n";
    for (const auto& h : o.hits) {
        out << "hit [" << h.sheet << "] hidden " << h.sheetHidden << " " << h.hitwords << "\n";
        for (const auto& w : h.where)
            out << "  " << w.keyword << " " << static_cast<int>(w.in) << " " << w.address << " " << w.text << "\n";
    }
    return out.str();
}

class Examiners {
public:
    explicit Examiners(const worker::SearchRequest& request) : request_(request) {
        examiner_.ExcelApp->setFindHints(request.searchWords);
    }
    worker::BookOutcome plain(const std::string& path) { return worker::ExamineBook(request_, path, examiner_); }
    worker::BookOutcome through(const std::string& path, automation::BookSource& source) {
        worker::ExamineOptions options;
        options.source = &source;
        return worker::ExamineBook(request_, path, examiner_, options);
    }

private:
    const worker::SearchRequest& request_;
    worker::Examiner examiner_{automation::Application::Create()};
};

// The record as it comes back from the index: encoded, decoded, every chunk given.
std::shared_ptr<automation::stored::StoredSource> storedAgain(const BookRecord& record) {
    using namespace automation::stored;
    auto outline = DecodeOutline(EncodeOutline(record.outline));
    auto detail = DecodeDetail(EncodeDetail(record.detail));
    EXPECT_TRUE(outline && detail);
    if (!outline || !detail) return nullptr;
    std::vector<std::string> chunks;
    for (const CellChunk& c : record.chunks) chunks.push_back(EncodeChunk(c));
    return std::make_shared<StoredSource>(std::make_shared<const BookOutline>(*outline),
                                          std::make_shared<const BookDetail>(*detail),
                                          [chunks]() -> std::optional<ChunkSet> {
                                              ChunkSet set;
                                              for (const auto& bytes : chunks) set.chunks.push_back(DecodeChunkView(bytes));
                                              return set;
                                          });
}

void expectAlike(const std::string& path) {
    for (const Request& r : kRequests) {
        const worker::SearchRequest request = requestOf(r);
        Examiners examiners(request);
        const std::string plain = describe(examiners.plain(path));
        automation::stored::RecordingSource recorder;
        EXPECT_EQ(describe(examiners.through(path, recorder)), plain) << path << " while recorded, " << r.words;
        const automation::ShapeBudget budget;
        auto record = recorder.finish({budget.maxShapes, budget.maxBytes});
        // Only a workbook that opens no file at all, or whose record is too large to
        // keep, has none.
        if (!record) continue;
        auto stored = storedAgain(*record);
        ASSERT_TRUE(stored);
        EXPECT_EQ(describe(examiners.through(path, *stored)), plain) << path << " stored, " << r.words;
    }
}

std::vector<fs::path> corpusSample() {
    std::vector<fs::path> books;
    const fs::path root(veskaro::testpaths::CorpusDir());
    if (!fs::is_directory(root)) return books;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.file_size() > (2u << 20)) continue;
        const std::string ext = e.path().extension().string();
        if (ext.find("xls") != std::string::npos) books.push_back(e.path());
    }
    std::sort(books.begin(), books.end());
    // Every fourth, so each kind of folder (damaged, encrypted, shapes, legacy,
    // binary) is in it, in a time a test may take.
    std::vector<fs::path> some;
    for (std::size_t i = 0; i < books.size(); i += 4) some.push_back(books[i]);
    return some;
}

}  // namespace

TEST(StoredExamination, HostileWorkbooksReadAlikeFromTheirRecords) {
    fixtures::TempDir dir;
    fixtures::HostileFolder folder(dir, "plainly here", false);
    for (const auto& e : fs::recursive_directory_iterator(folder.root())) {
        std::error_code ec;
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        expectAlike(e.path().string());
    }
}

// A sheet broken after the cells that hold the keywords: the search stops before the
// break and never meets it, the record is read on to it, and what is stored must not
// make a later search meet it either.
TEST(StoredExamination, BreakPastWhereTheSearchStoppedStaysUnmet) {
    fixtures::TempDir dir;
    const std::string cells = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a total sheet</t></is></c></row>)"
                              R"(<row r="2"><c r="A2" t="inlineStr"><is><t>later</t></is></c>)";
    auto cut = fixtures::minimalOoxml(cells);
    // The part ends inside a row, with its tags left open.
    cut.sheet.bytes = fixtures::worksheetXml(cells + std::string(R"(</row><row r="3"><c r="A3"><v>1)"));
    cut.sheet.bytes.resize(cut.sheet.bytes.find("</sheetData>"));
    const std::string path = dir.file("cut.xlsx");
    ASSERT_TRUE(fixtures::writeZip(path, cut.entries()));
    expectAlike(path);
}

TEST(StoredExamination, CorpusWorkbooksReadAlikeFromTheirRecords) {
    const auto books = corpusSample();
    if (books.empty()) GTEST_SKIP() << "no corpus at " << veskaro::testpaths::CorpusDir();
    for (const fs::path& book : books) expectAlike(book.string());
}
