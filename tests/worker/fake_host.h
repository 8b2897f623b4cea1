#pragma once
// A host that records everything the search tells it, for tests.
#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "worker/search_host.h"

namespace veskaro::testhost {

struct Row {
    std::string caption;
    std::array<std::string, 5> sub;
    const std::string& sheet() const { return sub[0]; }
    const std::string& hitwords() const { return sub[4]; }
};

class FakeHost : public worker::SearchHost {
public:
    std::vector<std::string> targets, words;
    bool text = true, sheetNames = false, fileNames = false;
    double version = 16.0;
    std::string keywordBox;

    std::vector<Row> rows;
    std::vector<std::string> log, traces, bookLabels, dirLabels, sheetLabels;
    std::vector<int> progress;
    int logClears = 0, reserved = -1;
    bool fitted = false, refreshed = false, popup = false, panelEnabled = false;
    std::vector<worker::TsearchResult> results;
    automation::TADOConnection probe;
    std::function<void(const Row&)> onRow;  // e.g. to cancel after a row

    int targetCount() override { return static_cast<int>(targets.size()); }
    std::string target(int i) override { return targets.at(static_cast<std::size_t>(i)); }
    int keywordCount() override { return static_cast<int>(words.size()); }
    std::string keyword(int i) override { return words.at(static_cast<std::size_t>(i)); }
    bool chkText() override { return text; }
    bool chkSheetname() override { return sheetNames; }
    bool chkFilename() override { return fileNames; }
    double excelVersionValue() override { return version; }
    std::string keywordBoxText() override { return keywordBox; }
    void setBookLabel(const std::string& t) override { bookLabels.push_back(t); }
    void setDirLabel(const std::string& t) override { dirLabels.push_back(t); }
    void setSheetLabel(const std::string& t) override { sheetLabels.push_back(t); }
    void updateProgress(int p) override { progress.push_back(p); }
    void clearLog() override {
        ++logClears;
        log.clear();
    }
    void appendLog(const std::string& line) override { log.push_back(line); }
    automation::TADOConnection& connection() override { return probe; }
    int listRowCount() override { return static_cast<int>(rows.size()); }
    void addRow(const std::string& caption, const std::array<std::string, 5>& sub) override {
        rows.push_back({caption, sub});
        if (onRow) onRow(rows.back());
    }
    void reserveRows(int n) override { reserved = n; }
    void fitColumns() override { fitted = true; }
    void refreshList() override { refreshed = true; }
    void attachPopupMenu() override { popup = true; }
    void enableSearchPanel() override { panelEnabled = true; }
    void logWrite(const std::string& line) override { traces.push_back(line); }
    std::vector<worker::TsearchResult>& searchResults() override { return results; }

    // Sheet and label of every row, "sheet|label", in the order recorded.
    std::vector<std::string> hits() const {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.caption + "|" + r.sheet() + "|" + r.hitwords());
        return out;
    }
};

}  // namespace veskaro::testhost
