#include "worker/search_run.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "automation/probe/connection_string.h"
#include "rules/match_label.h"
#include "rules/paths.h"
#include "rules/result_text.h"
#include "worker/file_system.h"

namespace veskaro::worker {

using automation::EOleSysError;

namespace {

// Kept from the automation protocol: a moment for the application to end, and one
// before the list is finished.
constexpr auto kPauseAfterQuit = std::chrono::milliseconds(50);
constexpr auto kPauseBeforeFinish = std::chrono::milliseconds(10);

}  // namespace

int ProgressPercent(std::int32_t done, std::int32_t total) {
    if (total <= 0) return done > 0 ? 100 : 0;
    const std::int64_t percent = static_cast<std::int64_t>(done) * 100 / total;
    return static_cast<int>(std::clamp<std::int64_t>(percent, 0, 100));
}

SearchRun::SearchRun(SearchHost& host, std::function<std::unique_ptr<automation::Application>()> createApplication,
                     StopTest terminated, std::uint64_t threadId)
    : host_(host),
      createApplication_(std::move(createApplication)),
      terminated_(std::move(terminated)),
      tracePrefix_("[ThreadID:" + std::to_string(threadId)) {
    if (!createApplication_) createApplication_ = [] { return automation::Application::Create(); };
}

SearchRun::~SearchRun() = default;

void SearchRun::trace(const std::string& rest) { host_.logWrite(tracePrefix_ + rest); }

std::vector<std::string> SearchRun::keywords() {
    std::vector<std::string> words;
    const int n = host_.keywordCount();
    words.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) words.push_back(host_.keyword(i));
    return words;
}

// --- The run ---------------------------------------------------------------

void SearchRun::RunSearch() {
    resultCount = doneCount = totalCount = 0;
    // The keyword list does not change while a run lasts.
    words_ = keywords();
    host_.clearLog();
    const int targets = host_.targetCount();
    trace("] form1.memoList.Count = " + std::to_string(targets));
    host_.setBookLabel("EXCEL Book Searching .. ");
    host_.setDirLabel("");
    host_.setSheetLabel("");

    for (int i = 0; i < targets && !terminated_(); ++i) {
        const std::string entry = host_.target(i);
        if (isExistingFolder(entry)) {
            trace("] " + entry + " is folder");
            totalCount += CountBooks(entry);
        } else {
            trace("] " + entry + " is file");
            totalCount += 1;
        }
    }

    if (StartExcel()) {
        for (int i = 0; i < targets && !terminated_(); ++i) {
            const std::string entry = host_.target(i);
            if (isExistingFolder(entry)) {
                SearchFolder(entry);
            } else {
                trace("] " + entry + " serching .. " + std::to_string(i) + "/" + std::to_string(totalCount));
                SearchBook(entry);
            }
        }
        QuitExcel();
        host_.reserveRows(static_cast<int>(host_.searchResults().size()));
    }

    std::this_thread::sleep_for(kPauseBeforeFinish);
    if (host_.listRowCount() > 0) {
        host_.fitColumns();
        host_.refreshList();
        host_.attachPopupMenu();
    }
}

int SearchRun::CountBooks(const std::string& folder) {
    const std::string base = rules::WithTrailingSeparator(folder);
    trace("] " + base);
    int count = 0;
    try {
        for (const FolderEntry& e : listFolder(base)) {
            if (terminated_()) break;
            if (e.enter) count += CountBooks(base + e.name);
            else if (rules::ExtensionHasXls(e.name)) ++count;
        }
    } catch (...) {
        count = 0;  // a failed walk counts nothing for this folder
    }
    trace("] Files Count = " + std::to_string(count));
    return count;
}

void SearchRun::SearchFolder(const std::string& folder) {
    const std::string base = rules::WithTrailingSeparator(folder);
    try {
        for (const FolderEntry& e : listFolder(base)) {
            if (terminated_()) break;
            if (e.enter) SearchFolder(base + e.name);
            else if (rules::ExtensionHasXls(e.name)) SearchBook(base + e.name);
        }
    } catch (...) {
        // The rest of this folder is skipped; the parent's walk goes on.
    }
}

bool SearchRun::StartExcel() {
    trace("] > Excel Start");
    try {
        ExcelApp = createApplication_();
        if (!ExcelApp) throw EOleSysError("no application object");
        ExcelApp->setVisible(false);
        ExcelApp->setDisplayAlerts(false);
    } catch (const EOleSysError&) {
        trace("] > Excel Start Error");
        ExcelApp.reset();
        return false;
    }
    ExcelApp->setFindHints(words_);
    trace("] > Excel Start Complete");
    ExcelApp->setVisible(false);
    return true;
}

void SearchRun::QuitExcel() {
    trace("] > Excel Quit");
    if (ExcelApp) {
        try {
            ExcelApp->Quit();
            std::this_thread::sleep_for(kPauseAfterQuit);
            ExcelApp->setVisible(true);
        } catch (...) {
            ExcelBook = nullptr;
            ExcelBooks = nullptr;
            ExcelApp.reset();
            throw;
        }
    }
    ExcelBook = nullptr;
    ExcelBooks = nullptr;
    ExcelApp.reset();
}

// --- One workbook ----------------------------------------------------------

void SearchRun::SearchBook(const std::string& path) {
    ++doneCount;
    std::string fileLabel;
    if (host_.chkFilename()) {
        const std::string name(rules::FileNamePart(path));
        trace("] Book(" + name + ") is checked");
        fileLabel = MatchLabel(name, rules::kBookTemplate);
    }
    const bool fileHit = !fileLabel.empty();

    if (host_.chkText() || host_.chkSheetname()) {
        if (OpenBook(path)) {
            trace("] Book(" + path + ") is opened");
            if (SearchSheets(path)) {
                trace("] Keyword(" + host_.keywordBoxText() + ") is hit!!");
            } else if (fileHit) {
                AddResult(path, "", fileLabel);
            }
            ExcelBooks->Close();
            ExcelBooks = nullptr;
        }
    } else if (fileHit) {
        AddResult(path, "", fileLabel);
    }
    reportProgress();
}

void SearchRun::reportProgress() {
    const int percent = ProgressPercent(doneCount, totalCount);
    trace("] > Progress : " + std::to_string(percent) + "% (" + std::to_string(doneCount) + "/" +
          std::to_string(totalCount) + ")");
    host_.updateProgress(percent);
}

bool SearchRun::OpenBook(const std::string& path) {
    trace("] > Get OLE Object Collection: " + ExcelApp->Name());
    ExcelBooks = &ExcelApp->WorkBooks();
    trace("] > Get OLE Object Collection: Complete");
    if (!isExistingFile(path)) return false;

    host_.setDirLabel(std::string(rules::FolderPart(path)));
    host_.setBookLabel(std::string(rules::FileNamePart(path)));
    host_.setSheetLabel("");

    if (HasPassword(path)) {
        trace("] > Open Error - has Password (" + path + ")");
        host_.appendLog("<Open Error> " + path);
        return false;
    }
    try {
        ExcelBook = &ExcelBooks->Open(path, true, "");
    } catch (const EOleSysError&) {
        trace("] > Open Error (" + path + ")");
        host_.appendLog("<Open Error> " + path);
        ExcelApp->setVisible(false);
        return false;
    }
    return true;
}

bool SearchRun::HasPassword(const std::string& path) {
    const std::string_view ext = rules::ExtractFileExt(path);
    std::string connection;
    if (ext == ".xls") {
        connection = automation::BuildConnectionString(automation::kJetProvider, path, "EXCEL 8.0");
    } else if (host_.excelVersionValue() >= 12.0) {
        connection = automation::BuildConnectionString(automation::kAceProvider, path, "Excel 12.0 Xml");
    } else {
        return false;
    }
    automation::TADOConnection& probe = host_.connection();
    bool failed = false;
    try {
        probe.ConnectionString = connection;
        probe.LoginPrompt = false;
        probe.Open();
    } catch (...) {
        failed = true;
    }
    probe.Close();
    return failed;
}

bool SearchRun::SearchSheets(const std::string& path) {
    bool recorded = false;
    automation::Sheets& sheets = ExcelBook->sheets();
    const int n = sheets.count();
    const std::vector<std::string>& words = words_;
    for (int i = 1; i <= n && !terminated_(); ++i) {
        std::string label;
        int sheetHits = 0, wordHits = 0;
        automation::Worksheet& sheet = sheets.item(i);
        const std::string name = sheet.Name();

        if (host_.chkSheetname()) {
            label = MatchLabel(name, rules::kSheetTemplate);
            if (!label.empty()) {
                label += " ";
                sheetHits = 1;
            }
        }
        if (host_.chkText()) {
            for (const std::string& keyword : words) {
                if (terminated_()) break;
                host_.setSheetLabel(sheet.Name());
                if (cellHit(sheet, keyword)) {
                    label += rules::CellPiece(keyword);
                    ++wordHits;
                } else if (shapeHit(sheet, keyword)) {
                    label += rules::ShapePiece(keyword);
                    ++wordHits;
                }
            }
        }
        const bool everyKeyword = wordHits > 0 && wordHits >= static_cast<int>(words.size());
        if (everyKeyword || sheetHits > 0) {
            AddResult(path, name, label);
            recorded = true;
        }
    }
    ExcelBook->Close();
    ExcelBook = nullptr;
    return recorded;
}

bool SearchRun::cellHit(automation::Worksheet& sheet, const std::string& keyword) {
    try {
        const auto found = sheet.cells().find(keyword);
        if (!found) return false;
        (void)found->Row();
        return true;
    } catch (...) {
        return false;
    }
}

bool SearchRun::shapeHit(automation::Worksheet& sheet, const std::string& keyword) {
    automation::Shapes& shapes = sheet.shapes();
    const int m = shapes.count();
    for (int k = 1; k <= m && !terminated_(); ++k) {
        automation::Shape* shape = shapes.item(k);
        if (!shape) continue;
        std::string text;
        try {
            text = shape->textFrame().characters().Text();
        } catch (...) {
            text.clear();
        }
        if (!text.empty() && ExcelApp->folder().contains(text, keyword)) return true;
    }
    return false;
}

std::string SearchRun::MatchLabel(const std::string& subject, std::string_view labelTemplate) {
    return rules::MatchLabel(subject, labelTemplate, words_, rules::DefaultFolder());
}

// --- Recording -------------------------------------------------------------

void SearchRun::AddResult(const std::string& path, const std::string& sheet, const std::string& hitwords) {
    ++resultCount;
    const std::optional<FileFacts> facts = fileFacts(path);
    TsearchResult result;
    result.book = rules::FileNamePart(path);
    result.sheet = sheet;
    result.hitwords = hitwords;
    // A file-name hit for a named file that does not exist has no size or time.
    result.size = facts ? rules::LowSize32(facts->size) : 0;
    result.update = facts && facts->created ? rules::TimeText(*facts->created) : std::string{};
    result.path = rules::FolderPart(path);

    auto& results = host_.searchResults();
    results.resize(static_cast<std::size_t>(resultCount));
    results.back() = result;
    host_.addRow(result.book, {result.sheet + " ", rules::SizeText(result.size), result.update, result.path,
                               result.hitwords});
}

}  // namespace veskaro::worker
