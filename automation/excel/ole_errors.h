#pragma once
// The engine's failures as its callers tell them apart: an automation call that the
// engine refused (a workbook it cannot open, a member that does not apply), and
// anything else.
#include <stdexcept>
#include <string>

namespace veskaro::automation {

class EOleSysError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace veskaro::automation
