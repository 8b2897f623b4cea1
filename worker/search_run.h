#pragma once
// The state and steps of one run: count the workbooks, start the engine, walk the
// targets and examine every workbook, record the hits, end the engine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "automation/excel/application.h"
#include "worker/search_host.h"

namespace veskaro::worker {

class SearchRun {
public:
    using StopTest = std::function<bool()>;
    SearchRun(SearchHost& host, std::function<std::unique_ptr<automation::Application>()> createApplication,
              StopTest terminated, std::uint64_t threadId);
    ~SearchRun();

    // The thread body's steps: everything between the start and end trace lines.
    void RunSearch();
    void QuitExcel();
    void trace(const std::string& rest);

private:
    int CountBooks(const std::string& folder);
    void SearchFolder(const std::string& folder);
    bool StartExcel();
    void SearchBook(const std::string& path);
    bool OpenBook(const std::string& path);
    bool HasPassword(const std::string& path);
    bool SearchSheets(const std::string& path);
    std::string MatchLabel(const std::string& subject, std::string_view labelTemplate);
    void AddResult(const std::string& path, const std::string& sheet, const std::string& hitwords);

    bool cellHit(automation::Worksheet& sheet, const std::string& keyword);
    bool shapeHit(automation::Worksheet& sheet, const std::string& keyword);
    std::vector<std::string> keywords();
    void reportProgress();

    SearchHost& host_;
    std::function<std::unique_ptr<automation::Application>()> createApplication_;
    StopTest terminated_;
    std::string tracePrefix_;
    std::vector<std::string> words_;

    // The run's state: the engine objects in use and the counters.
    std::unique_ptr<automation::Application> ExcelApp;
    automation::Workbooks* ExcelBooks = nullptr;
    automation::Workbook* ExcelBook = nullptr;
    std::int32_t resultCount = 0;
    std::int32_t doneCount = 0;
    std::int32_t totalCount = 0;
};

// The share of work done, 0..100; safe with a total of 0 and with files that
// appeared between counting and searching.
int ProgressPercent(std::int32_t done, std::int32_t total);

}  // namespace veskaro::worker
