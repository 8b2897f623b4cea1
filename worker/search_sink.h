#pragma once
// What a search run tells whoever shows it. Every body does nothing by default, so a
// face implements only what it shows. The run calls examining() from every examining
// thread, perhaps at once; everything else comes from the run's own thread, in the
// order of the walk.
#include <string>

#include "worker/search_result.h"

namespace veskaro::worker {

// What is being examined, as the progress window's three labels show it. The three
// texts travel together: with several workbooks examined at once, labels sent one
// by one would mix a sheet of one workbook with the name of another.
struct Examining {
    std::string book;    // the file name
    std::string folder;  // the folder, with its trailing separator
    std::string sheet;   // the sheet whose text is searched; empty before the first
};

// Something the run could not search, in whole or in part: no search leaves it out
// without a word.
struct Unsearched {
    enum class Kind {
        Book,    // a workbook that could not be opened
        Partly,  // a workbook searched as far as it could be read
        Target,  // a target or folder entry that is no workbook file, or a folder that cannot be walked
    };
    std::string path;
    std::string reason;
    Kind kind = Kind::Book;

    // The error memo's line: "<Open Error> " and the path; the reason follows for what
    // is not simply a workbook that would not open.
    std::string memoLine() const {
        std::string line = "<Open Error> " + path;
        if (kind != Kind::Book) line += " (" + reason + ")";
        return line;
    }
};

struct RunSummary {
    int results = 0;
    // Set when the run itself failed (not one workbook): the walk ended early.
    std::string failure;
};

class SearchSink {
public:
    virtual ~SearchSink() = default;

    // The run begins: the list of workbooks that could not be opened is emptied.
    virtual void begin() {}
    // What is being examined: sent when a workbook is opened and when each of its
    // sheets' text is searched.
    virtual void examining(const Examining& /*what*/) {}
    // The share of workbooks done, 0..100.
    virtual void progress(int /*percent*/) {}
    // A workbook that could not be opened or read in full, or a target that could not
    // be searched.
    virtual void openError(const Unsearched& /*what*/) {}
    // One hit; returning false asks the run to stop, keeping what it has found.
    virtual bool result(const TsearchResult& /*result*/) { return true; }
    // Trace lines are built only for a sink that wants them.
    virtual bool tracing() const { return false; }
    virtual void trace(const std::string& /*line*/) {}
    // The run is over, whether it ended, was stopped or failed.
    virtual void finished(const RunSummary& /*summary*/) {}
};

}  // namespace veskaro::worker
