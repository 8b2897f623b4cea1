#pragma once
// The program's exit status, by the grep tools' rule: an error outweighs what was
// found, since a reader of the status alone must not take a search that skipped a
// workbook for a complete one.
namespace veskaro::cli {

struct RunEnd {
    int rows = 0;
    int unsearched = 0;       // targets and workbooks not searched, or only in part
    bool failed = false;      // the run itself ended early
    int writeError = 0;       // errno of output that could not be written, or 0
    int signal = 0;           // the signal that interrupted the run, or 0
};

// 0: rows and no error; 1: no rows and no error; 2: an error; 128+N: signal N.
int ExitStatus(const RunEnd& end);

}  // namespace veskaro::cli
