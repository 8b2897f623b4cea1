#pragma once
// The command line's hold on the local index: opening it as the options say, and
// the --stats lines.
#include <chrono>
#include <cstdio>
#include <memory>

#include "cli/cli_options.h"
#include "cli/cli_sink.h"
#include "index/local_index.h"
#include "team/team_index.h"

namespace veskaro::cli {

// The index in --index-dir (made absolute) or the user's cache; what it has to say
// goes to standard error as "veskaro-grep: index: ...".
std::unique_ptr<index::LocalIndex> OpenLocalIndex(const CliOptions& options);
// The team index of --server, asking `behind` (may be null) what it does not answer;
// null with `error` set when a --server-root is not two absolute folders.
std::unique_ptr<team::TeamIndex> OpenTeamIndex(const CliOptions& options, worker::BookStore* behind,
                                               std::string& error);
// How fresh the team index is and what it answered.
void WriteTeamStats(std::FILE* err, const team::TeamIndex& index);

void WriteIndexStats(std::FILE* err, const index::LocalIndex& index, const CliSink& sink,
                     std::chrono::steady_clock::time_point started, std::chrono::steady_clock::time_point lastRow);
// Without an index: only the times.
void WriteRunTimes(std::FILE* err, const CliSink& sink, std::chrono::steady_clock::time_point started);

}  // namespace veskaro::cli
