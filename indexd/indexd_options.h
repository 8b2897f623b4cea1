#pragma once
// veskaro-indexd's command line, checked once: what a pass walks, where it writes,
// how often it walks again.
#include <optional>
#include <string>
#include <vector>

namespace veskaro::indexd {

struct IndexdOptions {
    std::string database;            // libpq connection string or URL
    std::vector<std::string> roots;  // absolute, without a trailing '/'
    bool init = false;               // make or update the schema and stop
    bool once = false;               // one pass, then stop
    int intervalSeconds = 900;       // between passes
    bool watch = true;               // inotify where the file system gives it
    int jobs = 0;                    // examining threads; 0: one a core
};

struct Parsed {
    std::optional<IndexdOptions> options;
    std::string error;  // set when the line is refused
    bool help = false, version = false;
};

// `argv` after the program's name; settings from --config FILE come first and the
// line's own options after them.
Parsed ParseIndexdOptions(const std::vector<std::string>& args);
const char* IndexdUsage();

}  // namespace veskaro::indexd
