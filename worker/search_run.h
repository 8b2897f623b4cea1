#pragma once
// The state and steps of one run: count the workbooks, start the engine, walk the
// targets and have every workbook examined, record the hits in the order of the
// walk, end the engine.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/excel/application.h"
#include "worker/book_examination.h"
#include "worker/book_store.h"
#include "worker/ordered_examiners.h"
#include "worker/search_request.h"
#include "worker/search_sink.h"

namespace veskaro::worker {

using ApplicationFactory = std::function<std::unique_ptr<automation::Application>()>;

class SearchRun {
public:
    SearchRun(const SearchRequest& request, SearchSink& sink, ApplicationFactory createApplication,
              StopTest terminated, std::uint64_t threadId);
    ~SearchRun();

    // The thread body's steps: everything between the start and end trace lines.
    void RunSearch();
    // Workbooks are first asked of the store, which must outlive the run; null: none.
    void setStore(BookStore* store) { store_ = store; }
    void QuitExcel();
    void trace(const std::string& rest);
    int results() const { return resultCount; }

private:
    int CountBooks(const std::string& folder);
    void SearchFolder(const std::string& folder, std::vector<std::string>* books);
    bool StartExcel();
    // Hands the workbook to an examiner; records every examined one that is next in
    // the walk's order.
    void SearchBook(const std::string& path, std::optional<std::string> traceFirst = std::nullopt);
    void finishExamining();
    void record(BookOutcome outcome);
    void AddResult(const std::string& path, BookHit hit);
    OrderedExaminers::Examined examineOn(std::size_t examiner, const BookJob& job);
    OrderedExaminers::Examined examineRemembering(Examiner& examiner, const BookJob& job, ExamineOptions& options);
    BookJob jobFor(const std::string& path);
    bool stopped() const;
    void reportProgress();
    void reportUnsearched(const BookOutcome& outcome);
    void reportWalkProblem(const std::string& folder, const std::string& problem);

    const SearchRequest& request_;
    SearchSink& sink_;
    ApplicationFactory createApplication_;
    StopTest terminated_;
    std::string tracePrefix_;
    bool tracing_;
    std::atomic<bool> sinkSaidStop_{false};
    BookStore* store_ = nullptr;

    // One engine per examining thread; the pool exists during the search phase.
    std::vector<std::unique_ptr<Examiner>> examiners_;
    std::unique_ptr<OrderedExaminers> pool_;
    // The walk's own trace line of each workbook handed over, written when the
    // workbook is recorded, so the trace reads in walk order.
    std::deque<std::optional<std::string>> firstLines_;
    // Once a workbook was cut short or not examined, later ones are not recorded:
    // a stopped run keeps a prefix of what a whole run would record.
    bool dropping_ = false;

    std::int32_t resultCount = 0;
    std::int32_t doneCount = 0;
    std::int32_t totalCount = 0;
};

// The share of work done, 0..100; safe with a total of 0 and with files that
// appeared between counting and searching.
int ProgressPercent(std::int32_t done, std::int32_t total);

}  // namespace veskaro::worker
