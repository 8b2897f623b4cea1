#pragma once
// Opening a hit in the spreadsheet application: the workbook, the sheet of the hit,
// and there the place where the row's first keyword was found (its cell, its shape,
// its note's cell), then the application shown. The place comes from the row's
// facts; a row that carries none is opened by its hit-words label, looking for the
// keyword box's first keyword.
#include <functional>
#include <string>

#include "automation/excel/application.h"
#include "worker/search_result.h"

struct HitOpening {
    bool bookOpened = true;  // false: the workbook could not be opened
    bool shown = true;       // false: nothing could show the application
};

using TraceLine = std::function<void(const std::string&)>;

// `path` is the workbook to open (a renamed book's new name); `firstSearchWord`
// serves a row without places only. Errors of the sheet step are traced and passed
// over: the workbook is shown where it stands.
HitOpening OpenHit(veskaro::automation::Application& app, const std::string& path,
                   const veskaro::worker::TsearchResult& facts, const std::string& firstSearchWord,
                   const TraceLine& trace);
