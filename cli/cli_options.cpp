#include "cli/cli_options.h"

#include <charconv>

namespace veskaro::cli {

const char* UsageText() {
    return "Usage: veskaro-grep [OPTION]... KEYWORDS TARGET...\n"
           "Search the workbooks (.xls, .xlsx, .xlsm, .xlsb) in the named files and folders\n"
           "for keywords; folders are searched with all their subfolders.\n"
           "\n"
           "KEYWORDS is one argument: keywords separated by blanks, \"a phrase\" in double\n"
           "quotes. A sheet is listed when it holds every keyword (in cells or shapes), or\n"
           "when its name holds one (--sheet-names); a workbook when its file name holds\n"
           "one (--file-names) and none of its sheets is listed.\n"
           "\n"
           "What to search:\n"
           "      --no-text      do not search the text in sheets (searched by default)\n"
           "      --sheet-names  search sheet names\n"
           "      --file-names   search file names\n"
           "\n"
           "Output:\n"
           "      --json         one JSON object per result instead of tab-separated lines,\n"
           "                     with where each keyword hit (\"hits\")\n"
           "      --where        after the columns, one field per hit word saying where it\n"
           "                     hit: B5:cell text, shape:C3:name, note:B2:name, sheet:, file:\n"
           "      --trace        trace lines on standard error\n"
           "\n"
           "Speed:\n"
           "  -j, --jobs=N       examine N workbooks at once (default: one per processor core)\n"
           "\n"
           "Other:\n"
           "      --help         display this help and exit\n"
           "      --version      output version information and exit\n"
           "\n"
           "Output columns: book, sheet, size, created, folder, hit words, separated by tabs.\n"
           "In every field (--where fields too) a tab, line break, carriage return and\n"
           "backslash are written \\t, \\n, \\r and \\\\, so each result stays one line.\n"
           "Messages on standard error write them so too, and other control characters\n"
           "as \\xHH. Each TARGET argument is one path, whatever it holds.\n"
           "\n"
           "Exit status:\n"
           "  0      results found\n"
           "  1      no results\n"
           "  2      refused request, bad usage, or output that cannot be written\n"
           "  128+N  interrupted by signal N (130 for Ctrl-C)\n";
}

namespace {

// Beyond this more threads only cost memory; the engine caps them lower anyway.
constexpr int kMaxJobs = 1024;

bool parseJobs(std::string_view text, int& jobs) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxJobs) return false;
    jobs = n;
    return true;
}

}  // namespace

std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error) {
    CliOptions options;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool jobsFlag = !optionsEnded && (arg == "-j" || arg == "--jobs");
        const bool jobsJoined = !optionsEnded && (arg.starts_with("--jobs=") || (arg.starts_with("-j") && arg.size() > 2 && arg[2] != '-'));
        if (jobsFlag || jobsJoined) {
            std::string value;
            if (jobsJoined) {
                value = arg.substr(arg[1] == 'j' ? 2 : 7);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            }
            if (!parseJobs(value, options.jobs)) {
                error = "-j/--jobs needs a number from 1 to " + std::to_string(kMaxJobs);
                return std::nullopt;
            }
        } else if (optionsEnded || arg.size() < 2 || arg[0] != '-' || arg[1] != '-') {
            positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--no-text") {
            options.text = false;
        } else if (arg == "--sheet-names") {
            options.sheetNames = true;
        } else if (arg == "--file-names") {
            options.fileNames = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--where") {
            options.where = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    if (options.help || options.version) return options;
    if (positional.empty()) {
        error = "KEYWORDS is missing";
        return std::nullopt;
    }
    options.keywordText = positional.front();
    options.targets.assign(positional.begin() + 1, positional.end());
    return options;
}

}  // namespace veskaro::cli
