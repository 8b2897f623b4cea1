#include "worker/book_examination.h"

#include <exception>
#include <new>

#include "automation/probe/connection_string.h"
#include "rules/match_label.h"
#include "rules/paths.h"
#include "worker/file_system.h"

namespace veskaro::worker {

using automation::EOleSysError;

namespace {

class BookExamination {
public:
    BookExamination(const SearchRequest& request, const std::string& path, Examiner& examiner,
                    const ExamineOptions& options)
        : request_(request), path_(path), examiner_(examiner), options_(options), ExcelApp(*examiner.ExcelApp) {
        outcome_.path = path;
    }

    BookOutcome run() {
        if (stopped()) return std::move(outcome_);
        outcome_.started = true;
        try {
            SearchBook();
        } catch (const std::bad_alloc&) {
            failed("the workbook needs more memory than there is");
        } catch (const std::exception& e) {
            failed(e.what());
        } catch (...) {
            failed("an unexpected failure");
        }
        outcome_.complete = !stopped();
        return std::move(outcome_);
    }

private:
    bool stopped() const { return options_.stopped && options_.stopped(); }

    void trace(const std::string& rest) {
        if (options_.tracing) outcome_.trace.push_back(options_.tracePrefix + rest);
    }

    void label(ProgressLabel which, const std::string& text) {
        if (options_.labels) options_.labels->label(which, text);
    }

    // Whatever the failure, this workbook ends as one that could not be opened, and
    // what it holds open is let go so the next workbook starts clean.
    void failed(const std::string& why) {
        outcome_.problems.push_back(why);
        outcome_.openError = true;
        ExcelBook = nullptr;
        ExcelBooks = nullptr;
        try {
            ExcelApp.WorkBooks().Close();
        } catch (...) {
        }
    }

    void SearchBook();
    bool OpenBook();
    bool HasPassword();
    bool SearchSheets();
    std::string MatchLabel(const std::string& subject, std::string_view labelTemplate) const;
    bool cellHit(automation::Worksheet& sheet, const std::string& keyword);
    bool shapeHit(automation::Worksheet& sheet, const std::string& keyword);

    const SearchRequest& request_;
    const std::string& path_;
    Examiner& examiner_;
    const ExamineOptions& options_;
    BookOutcome outcome_;

    automation::Application& ExcelApp;
    automation::Workbooks* ExcelBooks = nullptr;
    automation::Workbook* ExcelBook = nullptr;
};

void BookExamination::SearchBook() {
    // A path with no workbook file behind it is said so, whatever is searched: a
    // typing mistake must not look like a search that found nothing.
    if (auto why = notAFile(path_)) {
        outcome_.openError = true;
        outcome_.noFile = true;
        outcome_.problems.push_back(*why);
    }
    std::string fileLabel;
    if (request_.chkFilename) {
        const std::string name(rules::FileNamePart(path_));
        trace("] Book(" + name + ") is checked");
        fileLabel = MatchLabel(name, rules::kBookTemplate);
    }
    const bool fileHit = !fileLabel.empty();

    if (request_.chkText || request_.chkSheetname) {
        if (OpenBook()) {
            trace("] Book(" + path_ + ") is opened");
            if (SearchSheets()) {
                trace("] Keyword(" + request_.keywordBoxText + ") is hit!!");
            } else if (fileHit) {
                outcome_.hits.push_back({"", fileLabel});
            }
            ExcelBooks->Close();
            ExcelBooks = nullptr;
        }
    } else if (fileHit) {
        outcome_.hits.push_back({"", fileLabel});
    }
}

bool BookExamination::OpenBook() {
    trace("] > Get OLE Object Collection: " + ExcelApp.Name());
    ExcelBooks = &ExcelApp.WorkBooks();
    trace("] > Get OLE Object Collection: Complete");
    if (outcome_.noFile) return false;

    label(ProgressLabel::Dir, std::string(rules::FolderPart(path_)));
    label(ProgressLabel::Book, std::string(rules::FileNamePart(path_)));
    label(ProgressLabel::Sheet, "");

    if (HasPassword()) {
        trace("] > Open Error - has Password (" + path_ + ")");
        outcome_.openError = true;
        return false;
    }
    try {
        ExcelBook = &ExcelBooks->Open(path_, true, "", examiner_.ADOConnection1.TakeProbed());
    } catch (const EOleSysError& e) {
        trace("] > Open Error (" + path_ + ")");
        outcome_.problems.push_back(e.what());
        outcome_.openError = true;
        ExcelApp.setVisible(false);
        return false;
    }
    return true;
}

bool BookExamination::HasPassword() {
    const std::string_view ext = rules::ExtractFileExt(path_);
    std::string connection;
    if (ext == ".xls") {
        connection = automation::BuildConnectionString(automation::kJetProvider, path_, "EXCEL 8.0");
    } else if (request_.excelVersion >= 12.0) {
        connection = automation::BuildConnectionString(automation::kAceProvider, path_, "Excel 12.0 Xml");
    } else {
        return false;
    }
    automation::TADOConnection& probe = examiner_.ADOConnection1;
    bool failed = false;
    try {
        probe.ConnectionString = connection;
        probe.LoginPrompt = false;
        probe.Open();
    } catch (const std::exception& e) {
        outcome_.problems.push_back(e.what());
        failed = true;
    }
    probe.Close();
    return failed;
}

bool BookExamination::SearchSheets() {
    bool recorded = false;
    automation::Sheets& sheets = ExcelBook->sheets();
    const int n = sheets.count();
    const std::vector<std::string>& words = request_.searchWords;
    for (int i = 1; i <= n && !stopped(); ++i) {
        std::string label;
        int sheetHits = 0, wordHits = 0;
        automation::Worksheet& sheet = sheets.item(i);
        const std::string name = sheet.Name();

        if (request_.chkSheetname) {
            label = MatchLabel(name, rules::kSheetTemplate);
            if (!label.empty()) {
                label += " ";
                sheetHits = 1;
            }
        }
        if (request_.chkText) {
            // Shown once per sheet: every keyword of it is looked for in the same pass.
            this->label(ProgressLabel::Sheet, name);
            for (const std::string& keyword : words) {
                if (stopped()) break;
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
            outcome_.hits.push_back({name, label});
            recorded = true;
        }
    }
    for (const auto& part : ExcelBook->unreadableParts()) outcome_.unreadable.push_back(part.describe());
    ExcelBook->Close();
    ExcelBook = nullptr;
    return recorded;
}

bool BookExamination::cellHit(automation::Worksheet& sheet, const std::string& keyword) {
    try {
        const auto found = sheet.cells().find(keyword);
        if (!found) return false;
        (void)found->Row();
        return true;
    } catch (const EOleSysError&) {
        // A chart sheet has no cells; cells that cannot be read are noted by the
        // workbook and reported with it.
        return false;
    }
}

bool BookExamination::shapeHit(automation::Worksheet& sheet, const std::string& keyword) {
    const automation::Shapes shapes = sheet.shapes();
    const int m = shapes.count();
    for (int k = 1; k <= m; ++k) {
        // A stop is looked for now and then: a sheet may hold many thousands of shapes.
        if (k % 1024 == 0 && stopped()) break;
        const auto shape = shapes.item(k);
        // Pictures and charts have no text frame; asking would only throw.
        if (!shape || !shape->entry().hasTextFrame) continue;
        const std::string& text = shape->textFrame().characters().Text();
        if (!text.empty() && ExcelApp.folder().contains(text, keyword)) return true;
    }
    return false;
}

std::string BookExamination::MatchLabel(const std::string& subject, std::string_view labelTemplate) const {
    return rules::MatchLabel(subject, labelTemplate, request_.searchWords, ExcelApp.folder());
}

}  // namespace

BookOutcome ExamineBook(const SearchRequest& request, const std::string& path, Examiner& examiner,
                        const ExamineOptions& options) {
    return BookExamination(request, path, examiner, options).run();
}

}  // namespace veskaro::worker
