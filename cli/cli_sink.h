#pragma once
// The command line as the face of a search: rows go to standard output as they are
// recorded, unreadable workbooks and (on a terminal) progress to standard error.
#include <chrono>
#include <cstdio>
#include <optional>
#include <mutex>
#include <string>
#include <unordered_set>

#include "cli/cli_options.h"
#include "worker/search_sink.h"

namespace veskaro::cli {

class CliSink : public worker::SearchSink {
public:
    CliSink(const CliOptions& options, std::FILE* out, std::FILE* err, bool showProgress);

    void examining(const worker::Examining& what) override;
    void progress(int percent) override;
    void openError(const worker::Unsearched& what) override;
    bool result(const worker::TsearchResult& result) override;
    bool tracing() const override { return options_.trace; }
    void trace(const std::string& line) override;
    void finished(const worker::RunSummary& summary) override;

    int rows() const { return rows_; }
    // When the first row was written, if one was.
    std::optional<std::chrono::steady_clock::time_point> firstRowAt() const { return firstRow_; }
    std::optional<std::chrono::steady_clock::time_point> lastRowAt() const { return lastRow_; }
    // Targets and workbooks named on standard error: not searched, or only in part.
    int unsearched() const { return unsearched_; }
    // The run itself ended early (a walk that failed).
    bool failed() const { return failed_; }
    // Clears the progress line and flushes the rows before the program ends.
    void finish();
    // The error number of the first write to standard output that failed, or 0.
    int writeError() const { return writeError_; }

private:
    void clearProgressLine();
    std::string lineFor(const worker::TsearchResult& result);

    CliOptions options_;
    std::FILE* out_;
    std::FILE* err_;
    bool showProgress_;
    bool progressShown_ = false;
    std::string book_;
    int rows_ = 0;
    std::optional<std::chrono::steady_clock::time_point> firstRow_, lastRow_;
    int unsearched_ = 0;
    bool failed_ = false;
    // -l: the workbooks already named.
    std::unordered_set<std::string> named_;
    int writeError_ = 0;
    // Labels come from every examining thread.
    std::mutex mutex_;
};

// With `fullPath`, a "path" key after the others.
std::string JsonLine(const worker::TsearchResult& result, bool fullPath);
// The tab-separated line, with the --where fields when asked for; with `fullPath`,
// the whole path in the first field and no folder column.
std::string TsvLine(const worker::TsearchResult& result, bool where, bool fullPath);
// -l's line for a workbook: its path, or a {"path":...} object.
std::string PathLine(const worker::TsearchResult& result, bool json);
// One --where field: "B5:text", "shape:C3:name", "note:B2:name", "sheet:", "file:".
std::string WhereField(const worker::HitLocation& at);

}  // namespace veskaro::cli
