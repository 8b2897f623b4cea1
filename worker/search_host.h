#pragma once
// What the search needs of whoever shows it: the request to carry out, the progress
// display, the error list and the result list. The desktop window and the command
// line are two such hosts. Every call comes from the worker thread; a host that owns
// widgets hands each call to its own thread and waits for it.
#include <array>
#include <string>
#include <vector>

#include "automation/probe/ado_connection.h"
#include "worker/search_result.h"

namespace veskaro::worker {

class SearchHost {
public:
    virtual ~SearchHost() = default;

    // The request: targets, keywords and what to search.
    virtual int targetCount() = 0;
    virtual std::string target(int index) = 0;
    virtual int keywordCount() = 0;
    virtual std::string keyword(int index) = 0;
    virtual bool chkText() = 0;
    virtual bool chkSheetname() = 0;
    virtual bool chkFilename() = 0;
    virtual double excelVersionValue() = 0;
    virtual std::string keywordBoxText() = 0;

    // The progress display.
    virtual void setBookLabel(const std::string& text) = 0;
    virtual void setDirLabel(const std::string& text) = 0;
    virtual void setSheetLabel(const std::string& text) = 0;
    virtual void updateProgress(int percent) = 0;

    // The list of workbooks that could not be opened.
    virtual void clearLog() = 0;
    virtual void appendLog(const std::string& line) = 0;

    // The workbook probe's connection.
    virtual automation::TADOConnection& connection() = 0;

    // The result list: a row is a caption and five sub-items.
    virtual int listRowCount() = 0;
    virtual void addRow(const std::string& caption, const std::array<std::string, 5>& subItems) = 0;
    virtual void reserveRows(int count) = 0;
    virtual void fitColumns() = 0;
    virtual void refreshList() = 0;
    virtual void attachPopupMenu() = 0;

    virtual void enableSearchPanel() = 0;
    // Trace lines of the run.
    virtual void logWrite(const std::string& line) = 0;
    // The results of the latest run, in the order recorded.
    virtual std::vector<TsearchResult>& searchResults() = 0;
};

}  // namespace veskaro::worker
