#pragma once
// One place where a search request is accepted: the window and the command line
// hand over what the user gave, as it was given, and get back either the request
// the worker runs or the rows of the language table that say why it is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "worker/search_request.h"

namespace veskaro::intake {

struct RawRequest {
    // The target box's text, one target per line.
    std::string targetText;
    // Targets given one by one (the command line's arguments): each item is one
    // path whatever it holds, line breaks included, and an empty item is a blank
    // line. When present, targetText is not read.
    std::optional<std::vector<std::string>> targetList;
    std::string keywordText;  // as typed
    bool text = true;         // the text in the sheets
    bool sheetNames = false;
    bool fileNames = false;
    int jobs = 0;  // workbooks examined at once; 0 is one per processor core
    double excelVersion = 16.0;
    // The code page of legacy workbooks that state none; 0 guesses it.
    std::uint16_t legacyCodePage = 0;
    // A relative target is made absolute against the working folder, so the folder
    // column names a place the user can go to (the command line); the window's
    // targets come from dialogs and drops, or are typed and taken as they are.
    bool absoluteTargets = false;
};

struct Acceptance {
    // The table rows to show, in order; empty when the request is accepted.
    std::vector<int> refusals;
    // The request. Its keywords are split whether or not it is accepted (the window
    // keeps them either way); its targets are filled only when it is accepted. A
    // blank line stays an empty entry: it is counted and passed over without a word.
    worker::SearchRequest request;

    bool accepted() const { return refusals.empty(); }
};

Acceptance AcceptRequest(const RawRequest& raw);

}  // namespace veskaro::intake
