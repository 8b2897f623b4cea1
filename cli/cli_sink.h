#pragma once
// The command line as the face of a search: rows go to standard output as they are
// recorded, unreadable workbooks and (on a terminal) progress to standard error.
#include <cstdio>
#include <mutex>
#include <string>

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
    // Clears the progress line and flushes the rows before the program ends.
    void finish();
    // The error number of the first write to standard output that failed, or 0.
    int writeError() const { return writeError_; }

private:
    void clearProgressLine();

    CliOptions options_;
    std::FILE* out_;
    std::FILE* err_;
    bool showProgress_;
    bool progressShown_ = false;
    std::string book_;
    int rows_ = 0;
    int writeError_ = 0;
    // Labels come from every examining thread.
    std::mutex mutex_;
};

std::string JsonLine(const worker::TsearchResult& result);
// The tab-separated line, with the --where fields when asked for.
std::string TsvLine(const worker::TsearchResult& result, bool where);
// One --where field: "B5:text", "shape:C3:name", "note:B2:name", "sheet:", "file:".
std::string WhereField(const worker::HitLocation& at);

}  // namespace veskaro::cli
