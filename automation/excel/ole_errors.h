#pragma once
// The engine's failures as its callers tell them apart: an automation call that the
// engine refused (a workbook it cannot open, a member that does not apply), among
// them a workbook that could not be shown, and anything else.
#include <stdexcept>
#include <string>

namespace veskaro::automation {

class EOleSysError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Showing a workbook failed for want of a program that shows it: no viewer was
// found or it did not start. To the user this is the spreadsheet application
// failing to start.
class EViewerStartError : public EOleSysError {
public:
    using EOleSysError::EOleSysError;
};

class EEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace veskaro::automation
