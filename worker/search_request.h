#pragma once
// What one search is asked to do, fixed when the search is accepted: the window
// and the command line build it once, and it does not change while the run lasts.
#include <cstdint>
#include <string>
#include <vector>

namespace veskaro::worker {

struct SearchRequest {
    std::vector<std::string> memoList;     // the targets: folders and files, full paths
    std::vector<std::string> searchWords;  // the keywords, in the order typed
    std::string keywordBoxText;            // the keyword box as typed, for the trace
    bool chkText = true;                   // the text in the sheets
    bool chkSheetname = false;             // the sheet names
    bool chkFilename = false;              // the file names
    double excelVersion = 16.0;            // the engine's version: decides the probe
    // Workbooks examined at once; 0 is one per processor core.
    int jobs = 0;
    // The code page of legacy workbooks (Excel 2.x to 95) that state none; 0 guesses
    // it from their texts.
    std::uint16_t legacyCodePage = 0;
};

}  // namespace veskaro::worker
