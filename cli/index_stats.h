#pragma once
// The command line's hold on the local index: opening it as the options say, and
// the --stats lines.
#include <chrono>
#include <cstdio>
#include <memory>

#include "cli/cli_options.h"
#include "cli/cli_sink.h"
#include "index/local_index.h"

namespace veskaro::cli {

// The index in --index-dir (made absolute) or the user's cache; what it has to say
// goes to standard error as "veskaro-grep: index: ...".
std::unique_ptr<index::LocalIndex> OpenLocalIndex(const CliOptions& options);

void WriteIndexStats(std::FILE* err, const index::LocalIndex& index, const CliSink& sink,
                     std::chrono::steady_clock::time_point started, std::chrono::steady_clock::time_point lastRow);
// Without an index: only the times.
void WriteRunTimes(std::FILE* err, const CliSink& sink, std::chrono::steady_clock::time_point started);

}  // namespace veskaro::cli
