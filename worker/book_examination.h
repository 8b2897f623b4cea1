#pragma once
// One workbook examined: its file name, the probe, the open, every sheet's name, cells
// and shapes. The examination needs no thread, no window and no run: it takes the
// request and a path and gives back what it found as a value, which the run then
// records in the order of the walk.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/excel/application.h"
#include "automation/probe/ado_connection.h"
#include "worker/search_request.h"
#include "worker/search_sink.h"

namespace veskaro::worker {

using StopTest = std::function<bool()>;

// A sheet (or, with an empty sheet, the workbook's file name) to record, why, and
// where: one location for each piece of the hit-words label, in its order.
struct BookHit {
    std::string sheet;
    bool sheetHidden = false;
    std::string hitwords;
    std::vector<HitLocation> where;
};

struct BookOutcome {
    std::string path;
    // False when the run was stopped before this workbook was looked at.
    bool started = false;
    // False when a stop cut the examination short: the hits are those found before.
    bool complete = false;
    // The workbook could not be opened: "<Open Error> " and its path are shown.
    bool openError = false;
    // With openError: the path names no workbook file at all (nothing there, a
    // folder, a FIFO, a device, a name too long).
    bool noFile = false;
    // Why it could not be opened.
    std::vector<std::string> problems;
    // Parts that could not be read after it opened, each once; what they hold was
    // not searched, the rest was.
    std::vector<std::string> unreadable;
    std::vector<BookHit> hits;
    // The examination's trace lines, when the sink wants them.
    std::vector<std::string> trace;
};

// One examining thread's engine: its own application object and probe connection,
// used for one workbook after the other.
class Examiner {
public:
    explicit Examiner(std::unique_ptr<automation::Application> app) : ExcelApp(std::move(app)) {}

    std::unique_ptr<automation::Application> ExcelApp;
    automation::TADOConnection ADOConnection1;
};

struct ExamineOptions {
    StopTest stopped;                // empty: never stopped
    SearchSink* labels = nullptr;    // gets the progress labels, from this thread
    bool tracing = false;
    std::string tracePrefix = "[ThreadID:0";
    // Where the workbook is opened from instead of its file (a stored copy, or a
    // recorder); null: the file.
    automation::BookSource* source = nullptr;
};

// Examines the workbook at `path`. No failure escapes: one the engine did not expect
// ends this workbook as an open error.
BookOutcome ExamineBook(const SearchRequest& request, const std::string& path, Examiner& examiner,
                        const ExamineOptions& options = {});

}  // namespace veskaro::worker
