/*
 * Builds a search request from plain fields and keeps what the run reports, so a test can compare
 * it afterwards. A test sets the fields, hands request() and the host itself to a worker thread,
 * waits for the thread and then reads the records. Only examining() takes a lock; the other
 * records rely on being reported by one thread at a time and read after the run or from onRow.
 */
#pragma once
// A search's request and a sink that records everything the run tells it, for tests.
#include <array>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "worker/search_request.h"
#include "worker/search_sink.h"

namespace veskaro::testhost {

// result() fills the columns from RowTexts() in its order, so the two accessors hold only as long
// as that order does.
struct Row {
    std::string caption;
    std::array<std::string, 5> sub;
    const std::string& sheet() const { return sub[0]; }
    const std::string& hitwords() const { return sub[4]; }
};

class FakeHost : public worker::SearchSink {
public:
    // The request.
    std::vector<std::string> targets, words;
    bool text = true, sheetNames = false, fileNames = false;
    double version = 16.0;
    std::string keywordBox;
    int jobs = 1;

    // What the run told.
    std::vector<Row> rows;
    std::vector<std::string> log, reasons, traces, bookLabels, dirLabels, sheetLabels;
    std::vector<worker::Examining> examined;  // every value, from every examiner
    std::vector<int> percents;
    int logClears = 0, finishedCount = 0;
    worker::RunSummary summary;
    std::vector<worker::TsearchResult> results;
    std::function<void(const Row&)> onRow;  // e.g. to cancel after a row
    bool stopAfterRow = false;              // the sink's own way to stop

    worker::SearchRequest request() const {
        worker::SearchRequest r;
        r.memoList = targets;
        r.searchWords = words;
        r.keywordBoxText = keywordBox;
        r.chkText = text;
        r.chkSheetname = sheetNames;
        r.chkFilename = fileNames;
        r.excelVersion = version;
        r.jobs = jobs;
        return r;
    }

    void begin() override {
        ++logClears;
        log.clear();
    }
    void examining(const worker::Examining& what) override {
        // One lock around all four vectors keeps them in step: entry i in each comes from the same
        // call.
        std::lock_guard lock(labelMutex_);
        examined.push_back(what);
        bookLabels.push_back(what.book);
        dirLabels.push_back(what.folder);
        sheetLabels.push_back(what.sheet);
    }
    void progress(int p) override { percents.push_back(p); }
    void openError(const worker::Unsearched& what) override {
        log.push_back(what.memoLine());
        reasons.push_back(what.reason);
    }
    bool result(const worker::TsearchResult& r) override {
        results.push_back(r);
        const auto texts = worker::RowTexts(r);
        rows.push_back({texts[0], {texts[1], texts[2], texts[3], texts[4], texts[5]}});
        // The row is stored before the callback, so onRow can count it, and stopAfterRow is read
        // after, so the callback can stop the run at this very row.
        if (onRow) onRow(rows.back());
        return !stopAfterRow;
    }
    bool tracing() const override { return true; }
    void trace(const std::string& line) override { traces.push_back(line); }
    void finished(const worker::RunSummary& s) override {
        ++finishedCount;
        summary = s;
    }

    bool popup() const { return finishedCount == 1 && summary.results > 0; }
    bool panelEnabled() const { return finishedCount == 1; }

    // Sheet and label of every row, "sheet|label", in the order recorded.
    std::vector<std::string> hits() const {
        std::vector<std::string> out;
        // The texts keep their own trailing spaces, so expected values need them too, as in
        // "report.xlsx|Both |abc def ".
        for (const auto& r : rows) out.push_back(r.caption + "|" + r.sheet() + "|" + r.hitwords());
        return out;
    }

private:
    std::mutex labelMutex_;
};

}  // namespace veskaro::testhost
