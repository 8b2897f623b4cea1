#include "worker/book_examination.h"

#include <exception>
#include <new>

#include "automation/probe/connection_string.h"
#include "rules/match_label.h"
#include "rules/paths.h"
#include "text/text_units.h"
#include "worker/file_system.h"
#include "worker/hit_place.h"

namespace veskaro::worker {

using automation::EOleSysError;

namespace {

// The workbook is opened through the given source for as long as it is examined.
class SourceInPlace {
public:
    SourceInPlace(automation::Application& app, automation::BookSource* source) : app_(app) {
        automation::OpenOptions options = app.openOptions();
        before_ = options.source;
        options.source = source;
        app.setOpenOptions(options);
    }
    ~SourceInPlace() {
        automation::OpenOptions options = app_.openOptions();
        options.source = before_;
        app_.setOpenOptions(options);
    }
    SourceInPlace(const SourceInPlace&) = delete;
    SourceInPlace& operator=(const SourceInPlace&) = delete;

private:
    automation::Application& app_;
    automation::BookSource* before_ = nullptr;
};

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
        SourceInPlace source(ExcelApp, options_.source);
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

    void showExamining() {
        if (options_.labels) options_.labels->examining(examining_);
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
    BookHit NameHit(const std::string& subject, std::string_view labelTemplate, HitPlace place) const;
    std::optional<HitLocation> cellHit(automation::Worksheet& sheet, const std::string& keyword);
    std::optional<HitLocation> shapeHit(automation::Worksheet& sheet, const std::string& keyword);

    const SearchRequest& request_;
    const std::string& path_;
    Examiner& examiner_;
    const ExamineOptions& options_;
    BookOutcome outcome_;
    Examining examining_;

    automation::Application& ExcelApp;
    automation::Workbooks* ExcelBooks = nullptr;
    automation::Workbook* ExcelBook = nullptr;
};

void BookExamination::SearchBook() {
    // A blank line of the target list names nothing to search: it is counted and
    // passed over without a word.
    if (path_.empty()) return;
    // A path with no workbook file behind it is said so, whatever is searched: a
    // typing mistake must not look like a search that found nothing.
    if (auto why = notAFile(path_)) {
        outcome_.openError = true;
        outcome_.noFile = true;
        outcome_.problems.push_back(*why);
    }
    BookHit fileName;
    if (request_.chkFilename) {
        const std::string name(rules::FileNamePart(path_));
        trace("] Book(" + name + ") is checked");
        fileName = NameHit(name, rules::kBookTemplate, HitPlace::FileName);
    }
    const bool fileHit = !fileName.hitwords.empty();

    if (request_.chkText || request_.chkSheetname) {
        if (OpenBook()) {
            trace("] Book(" + path_ + ") is opened");
            if (SearchSheets()) {
                trace("] Keyword(" + request_.keywordBoxText + ") is hit!!");
            } else if (fileHit) {
                outcome_.hits.push_back(std::move(fileName));
            }
            ExcelBooks->Close();
            ExcelBooks = nullptr;
        }
    } else if (fileHit) {
        outcome_.hits.push_back(std::move(fileName));
    }
}

bool BookExamination::OpenBook() {
    trace("] > Get OLE Object Collection: " + ExcelApp.Name());
    ExcelBooks = &ExcelApp.WorkBooks();
    trace("] > Get OLE Object Collection: Complete");
    if (outcome_.noFile) return false;

    examining_ = {std::string(rules::FileNamePart(path_)), std::string(rules::FolderPart(path_)), ""};
    showExamining();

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
        probe.Options = ExcelApp.openOptions();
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
        BookHit hit;  // the sheet's label and where its pieces were found
        int sheetHits = 0, wordHits = 0;
        automation::Worksheet& sheet = sheets.item(i);
        const std::string name = sheet.Name();

        if (request_.chkSheetname) {
            hit = NameHit(name, rules::kSheetTemplate, HitPlace::SheetName);
            if (!hit.hitwords.empty()) {
                hit.hitwords += " ";
                sheetHits = 1;
            }
        }
        if (request_.chkText) {
            // Shown once per sheet: every keyword of it is looked for in the same pass.
            examining_.sheet = name;
            showExamining();
            for (const std::string& keyword : words) {
                if (stopped()) break;
                if (auto cell = cellHit(sheet, keyword)) {
                    hit.hitwords += rules::CellPiece(keyword);
                    hit.where.push_back(std::move(*cell));
                    ++wordHits;
                } else if (auto shape = shapeHit(sheet, keyword)) {
                    hit.hitwords += rules::ShapePiece(keyword);
                    hit.where.push_back(std::move(*shape));
                    ++wordHits;
                }
            }
        }
        const bool everyKeyword = wordHits > 0 && wordHits >= static_cast<int>(words.size());
        if (everyKeyword || sheetHits > 0) {
            hit.sheet = name;
            hit.sheetHidden = sheet.hidden();
            outcome_.hits.push_back(std::move(hit));
            recorded = true;
        }
    }
    for (const auto& part : ExcelBook->unreadableParts()) outcome_.unreadable.push_back(part.describe());
    ExcelBook->Close();
    ExcelBook = nullptr;
    return recorded;
}

std::optional<HitLocation> BookExamination::cellHit(automation::Worksheet& sheet, const std::string& keyword) {
    try {
        std::string cellText;
        const auto found = sheet.cells().find(keyword, &cellText);
        if (!found) return std::nullopt;
        (void)found->Row();
        return HitLocation{keyword, HitPlace::Cell, PlainAddress(*found),
                           std::string(text::CutToCodePoints(cellText, kHitTextLimit))};
    } catch (const EOleSysError&) {
        // A chart sheet has no cells; cells that cannot be read are noted by the
        // workbook and reported with it.
        return std::nullopt;
    }
}

std::optional<HitLocation> BookExamination::shapeHit(automation::Worksheet& sheet, const std::string& keyword) {
    const automation::Shapes shapes = sheet.shapes();
    const int m = shapes.count();
    for (int k = 1; k <= m; ++k) {
        // A stop is looked for now and then: a sheet may hold many thousands of shapes.
        if (k % 1024 == 0 && stopped()) break;
        const auto shape = shapes.item(k);
        // Pictures and charts have no text frame; asking would only throw.
        if (!shape || !shape->entry().hasTextFrame) continue;
        const std::string& text = shape->textFrame().characters().Text();
        if (text.empty() || !ExcelApp.folder().contains(text, keyword)) continue;
        const automation::ShapeEntry& entry = shape->entry();
        HitLocation at{keyword, entry.note ? HitPlace::Note : HitPlace::Shape, {}, entry.name};
        if (entry.bottomRow != 0 && entry.rightColumn != 0) at.address = PlainAddress(shape->bottomRightCell());
        return at;
    }
    return std::nullopt;
}

// A name's hit-words label (empty when the name holds no keyword) with the keyword
// it names as its location.
BookHit BookExamination::NameHit(const std::string& subject, std::string_view labelTemplate, HitPlace place) const {
    BookHit hit;
    const std::string* keyword = rules::FirstContained(subject, request_.searchWords, ExcelApp.folder());
    if (!keyword) return hit;
    hit.hitwords = text::Replace(labelTemplate, rules::kKeywordPlaceholder, *keyword);
    hit.where.push_back({*keyword, place, {}, {}});
    return hit;
}

}  // namespace

BookOutcome ExamineBook(const SearchRequest& request, const std::string& path, Examiner& examiner,
                        const ExamineOptions& options) {
    return BookExamination(request, path, examiner, options).run();
}

}  // namespace veskaro::worker
