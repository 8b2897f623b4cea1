#pragma once
// The workbook probe: a connection opens only for a workbook the engine can read
// without a password, so encrypted and unreadable files are caught before a search
// opens them.
#include <stdexcept>
#include <string>

#include "automation/book/open_options.h"
#include "automation/open/probed_book.h"

namespace veskaro::automation {

class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TADOConnection {
public:
    std::string ConnectionString;
    bool LoginPrompt = true;
    // How the workbook is read, as the search that probes it will read it.
    OpenOptions Options;

    // Throws EDatabaseError when the provider is unknown or the workbook cannot be read.
    void Open();
    void Close() { connected_ = false; }
    bool Connected() const { return connected_; }

    // The reader of the workbook the last successful Open read, for the workbook
    // open that follows it; closing the connection keeps it.
    ProbedBook TakeProbed() { return std::move(probed_); }

private:
    bool connected_ = false;
    ProbedBook probed_;
};

inline constexpr const char* kJetProvider = "Microsoft.Jet.OLEDB.4.0";
inline constexpr const char* kAceProvider = "Microsoft.ACE.OLEDB.12.0";

}  // namespace veskaro::automation
