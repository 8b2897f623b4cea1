/*
 * Answers the search's questions from its own copies of the options, targets and keywords, and
 * takes back labels, messages and rows. Callbacks that would only change a window's widgets have
 * empty bodies. Stored results and printed rows are kept apart: the search fills the list it gets
 * by reference, then announces each row. The two streams are borrowed and are not closed here.
 */
#pragma once
// The command line as a host of the search: rows go to standard output as they are
// found, unreadable workbooks and (on a terminal) progress to standard error.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "worker/search_host.h"

namespace veskaro::cli {

class CliHost : public worker::SearchHost {
public:
    CliHost(const CliOptions& options, std::vector<std::string> targets, std::vector<std::string> keywords,
            std::FILE* out, std::FILE* err, bool showProgress);

    int targetCount() override { return static_cast<int>(targets_.size()); }
    // An index outside the list, a negative one included, throws std::out_of_range instead of
    // reading past the end.
    std::string target(int index) override { return targets_.at(static_cast<std::size_t>(index)); }
    int keywordCount() override { return static_cast<int>(keywords_.size()); }
    std::string keyword(int index) override { return keywords_.at(static_cast<std::size_t>(index)); }
    bool chkText() override { return options_.text; }
    bool chkSheetname() override { return options_.sheetNames; }
    bool chkFilename() override { return options_.fileNames; }
    double excelVersionValue() override { return 16.0; }
    std::string keywordBoxText() override { return options_.keywordText; }

    void setBookLabel(const std::string& text) override;
    void setDirLabel(const std::string&) override {}
    void setSheetLabel(const std::string&) override {}
    void updateProgress(int percent) override;

    void clearLog() override {}
    void appendLog(const std::string& line) override;
    automation::TADOConnection& connection() override { return connection_; }

    int listRowCount() override { return rows_; }
    void addRow(const std::string& caption, const std::array<std::string, 5>& subItems) override;
    void reserveRows(int) override {}
    void fitColumns() override {}
    void refreshList() override {}
    void attachPopupMenu() override {}
    void enableSearchPanel() override {}
    void logWrite(const std::string& line) override;
    std::vector<worker::TsearchResult>& searchResults() override { return results_; }

    // Clears the progress line before the program ends.
    void finish();

private:
    // Call only with mutex_ held.
    void clearProgressLine();

    CliOptions options_;
    std::vector<std::string> targets_, keywords_;
    std::FILE* out_;
    std::FILE* err_;
    bool showProgress_;
    // True from the moment a progress line is drawn until it is erased.
    bool progressShown_ = false;
    // The label last set, kept because a progress call brings only a percentage.
    std::string book_;
    int rows_ = 0;
    automation::TADOConnection connection_;
    std::vector<worker::TsearchResult> results_;
    // Held for the whole of each write, so erasing the progress line and printing the new line
    // happen as one step. It is not recursive.
    std::mutex mutex_;
};

std::string JsonLine(const worker::TsearchResult& result);

}  // namespace veskaro::cli
