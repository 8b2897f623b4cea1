#pragma once
#include <optional>
#include <string>
#include <vector>

namespace veskaro::cli {

struct CliOptions {
    bool text = true;
    bool sheetNames = false;
    bool fileNames = false;
    bool json = false;
    bool where = false;  // where each keyword hit, after the row's columns
    bool trace = false;
    bool help = false;
    bool version = false;
    int jobs = 0;  // workbooks examined at once; 0: one per processor core
    std::string keywordText;
    std::vector<std::string> targets;  // as typed, one line each
};

// nullopt with `error` set on bad usage.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error);
const char* UsageText();

}  // namespace veskaro::cli
