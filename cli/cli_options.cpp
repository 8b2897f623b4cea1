/*
 * Turns the argument list into CliOptions, or into one error text at the first bad argument.
 * ParseCliOptions walks the list with a single index and hands each argument that begins with a
 * dash to OptionReader, which moves that index when an option's value is the next argument.
 * Whatever is left is positional: the first is the keyword text, the others are targets. Options
 * and positionals may be mixed until "--". A repeated option replaces its earlier value, except
 * that server roots add up.
 */
#include "cli/cli_options.h"

#include <charconv>
#include <string_view>

#include "automation/book/open_options.h"

namespace veskaro::cli {

// Option names and code pages are written out by hand here, while the parser takes them from
// kLongFlags, its own comparisons and kLegacyCodePages. A change there has to be repeated in this
// text.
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
           "  -l, --files-with-matches\n"
           "                     only the path of each workbook with a result, once, in the\n"
           "                     order found (with --json: {\"path\":...} objects)\n"
           "      --full-path    the workbook's whole path in the first field instead of the\n"
           "                     book and folder columns (with --json: a \"path\" key)\n"
           "      --json         one JSON object per result instead of tab-separated lines,\n"
           "                     with where each keyword hit (\"hits\")\n"
           "      --where        after the columns, one field per hit word saying where it\n"
           "                     hit: B5:cell text, shape:C3:name, note:B2:name, sheet:, file:\n"
           "      --trace        trace lines on standard error\n"
           "\n"
           "Reading:\n"
           "      --legacy-code-page=N\n"
           "                     read the text of legacy workbooks (Excel 2.x to 95) that\n"
           "                     do not name their code page in Windows code page N: one\n"
           "                     of 1250-1258, 932, 936, 949, 950 (default: guessed from\n"
           "                     the workbook's texts)\n"
           "\n"
           "Speed:\n"
           "  -j, --jobs=N       examine N workbooks at once (default: one per processor core)\n"
           "      --no-index     read every workbook, without the local index\n"
           "      --index-dir=DIR\n"
           "                     keep the local index in DIR (default: $XDG_CACHE_HOME/veskaro,\n"
           "                     else ~/.cache/veskaro)\n"
           "      --index-max-mib=N\n"
           "                     keep the local index below N MiB, dropping the workbooks used\n"
           "                     least recently (default: 2048)\n"
           "      --server=URL   ask the team index on this PostgreSQL server (a libpq\n"
           "                     connection string or URL; the password from ~/.pgpass or\n"
           "                     PGPASSWORD) which workbooks under its folders may hold a hit\n"
           "      --server-root=SERVER_FOLDER=FOLDER\n"
           "                     the server's folder SERVER_FOLDER is FOLDER here; may be\n"
           "                     repeated (default: the same paths on both sides)\n"
           "      --stats        on standard error at the end: workbooks from the index,\n"
           "                     examined, refreshed and removed, the index's size, the time to\n"
           "                     the first row and in all\n"
           "\n"
           "Other:\n"
           "      --help         display this help and exit\n"
           "      --version      output version information and exit\n"
           "      --             end of options: what follows is KEYWORDS and TARGETs even\n"
           "                     when it begins with '-'\n"
           "\n"
           "Output columns: book, sheet, size, created, folder, hit words, separated by tabs\n"
           "(with --full-path: path, sheet, size, created, hit words).\n"
           "In every field (--where fields too) a tab, line break, carriage return and\n"
           "backslash are written \\t, \\n, \\r and \\\\, so each result stays one line.\n"
           "A target or workbook that cannot be searched is named on standard error as\n"
           "'veskaro-grep: PATH: reason', and the search goes on. Messages on standard\n"
           "error escape names as the fields do, and other control characters as \\xHH.\n"
           "Each TARGET argument is one path, whatever it holds.\n"
           "\n"
           "Exit status:\n"
           "  0      results found, and every target and workbook searched in full\n"
           "  1      no results, and every target and workbook searched in full\n"
           "  2      a target or workbook could not be searched, or only in part (even\n"
           "         when results were found); a refused request, bad usage, or output\n"
           "         that cannot be written\n"
           "  128+N  interrupted by signal N (130 for Ctrl-C)\n";
}

// Ends with a line break, which the error texts set by the parser do not, so the code that prints
// both must end the error line itself.
const char* UsageHint() { return "Try 'veskaro-grep --help' for more information.\n"; }

namespace {

// Beyond this more threads only cost memory; the engine caps them lower anyway.
constexpr int kMaxJobs = 1024;

// A switch without a value. The pointer to member lets one loop set whichever bool of CliOptions
// the entry names, and value is what gets stored there.
struct LongFlag {
    std::string_view name;
    bool CliOptions::*member;
    bool value;
};

// The "--no-" entries store false because their members start as true: "--no-index" turns index
// from true to false. Names are compared whole, so a shortened "--stat" is unknown.
constexpr LongFlag kLongFlags[] = {
    {"--no-text", &CliOptions::text, false},
    {"--sheet-names", &CliOptions::sheetNames, true},
    {"--file-names", &CliOptions::fileNames, true},
    {"--files-with-matches", &CliOptions::filesWithMatches, true},
    {"--full-path", &CliOptions::fullPath, true},
    {"--json", &CliOptions::json, true},
    {"--where", &CliOptions::where, true},
    {"--trace", &CliOptions::trace, true},
    {"--no-index", &CliOptions::index, false},
    {"--stats", &CliOptions::stats, true},
    {"--help", &CliOptions::help, true},
    {"--version", &CliOptions::version, true},
};

std::string quoted(std::string_view option) { return "'" + std::string(option) + "'"; }

// Leaves options unchanged on failure. Zero is refused although CliOptions::jobs may hold it,
// because there it stands for the default of one per processor core.
bool setJobs(std::string_view text, CliOptions& options, std::string& error) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character that is not a digit and still reports success, so
    // "4x" would give 4; comparing end with the end of the text refuses it. Empty text fails
    // through ec, and so does a number too large for int.
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxJobs) {
        error = "-j/--jobs needs a number from 1 to " + std::to_string(kMaxJobs);
        return false;
    }
    options.jobs = n;
    return true;
}

std::string legacyCodePageList() {
    std::string list;
    // The separator goes before every page but the first, so 932 followed by 936 reads "932, 936".
    for (const std::uint16_t page : automation::kLegacyCodePages) list += (list.empty() ? "" : ", ") + std::to_string(page);
    return list;
}

bool setLegacyCodePage(std::string_view text, CliOptions& options, std::string& error) {
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The range test has to come before the cast to 16 bits. Without it 66468 would wrap to 932
    // (66468 - 65536) and be taken for a valid page.
    if (ec != std::errc() || end != text.data() + text.size() || n > 0xFFFF ||
        !automation::isLegacyCodePageChoice(static_cast<std::uint16_t>(n))) {
        error = "--legacy-code-page needs one of the code pages " + legacyCodePageList();
        return false;
    }
    options.legacyCodePage = static_cast<std::uint16_t>(n);
    return true;
}

// Reads the argument at `i` as a sequence of options; an option's value may be the
// next argument, and then `i` moves past it. False with `error` set on bad usage.
class OptionReader {
public:
    // Only references are kept, so the arguments, options and error text must outlive the reader.
    // The arguments must not change either, since option names and values are handled as views
    // into them.
    OptionReader(const std::vector<std::string>& args, CliOptions& options, std::string& error)
        : args_(args), options_(options), error_(error) {}

    // Options with a value are tried first and return from their own branch; the plain switches
    // are looked up after them. The index moves only when a value is read from the next argument.
    bool takeLong(std::size_t& i) {
        const std::string_view arg = args_[i];
        // Cut at the first '=' only, so a value may hold more of them: "--server-root=/srv=/mnt"
        // has the name "--server-root" and the value "/srv=/mnt". Without '=' the name is the
        // whole argument.
        const std::string_view name = arg.substr(0, arg.find('='));
        // True for "--jobs=" as well: the value is then empty and refused, and the next argument
        // is not used in its place.
        const bool joined = name.size() < arg.size();
        if (name == "--jobs") {
            if (joined) return setJobs(arg.substr(name.size() + 1), options_, error_);
            return setJobs(next(i), options_, error_);
        }
        if (name == "--index-dir") {
            const std::string_view dir = joined ? arg.substr(name.size() + 1) : next(i);
            // Empty covers both "--index-dir=" and an option that is the last argument.
            if (dir.empty()) {
                error_ = "--index-dir needs a folder";
                return false;
            }
            options_.indexDir = std::string(dir);
            return true;
        }
        if (name == "--server" || name == "--server-root") {
            // The value is stored as typed; whether a server root has the form
            // SERVER_FOLDER=FOLDER is not checked here.
            const std::string_view value = joined ? arg.substr(name.size() + 1) : next(i);
            if (value.empty()) {
                error_ = std::string(name) + (name == "--server" ? " needs a connection string or URL"
                                                                 : " needs SERVER_FOLDER=FOLDER");
                return false;
            }
            // A second --server replaces the first, while each --server-root is added in the order
            // given.
            if (name == "--server") options_.server = std::string(value);
            else options_.serverRoots.emplace_back(value);
            return true;
        }
        if (name == "--index-max-mib") {
            const std::string_view text = joined ? arg.substr(name.size() + 1) : next(i);
            // Unsigned, so from_chars refuses "-1" at the minus sign instead of wrapping it to a
            // huge number.
            std::uint64_t n = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            // Past a pebibyte the number is a mistake, not a cap.
            if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > (1ull << 30)) {
                error_ = "--index-max-mib needs a number of MiB from 1 to 1073741824";
                return false;
            }
            options_.indexMaxMiB = n;
            return true;
        }
        if (name == "--legacy-code-page") {
            if (joined) return setLegacyCodePage(arg.substr(name.size() + 1), options_, error_);
            return setLegacyCodePage(next(i), options_, error_);
        }
        for (const LongFlag& flag : kLongFlags) {
            if (name != flag.name) continue;
            // "--json=no" is refused; ignoring the value would switch JSON on against what was
            // typed.
            if (joined) {
                error_ = "option " + quoted(name) + " takes no value";
                return false;
            }
            options_.*flag.member = flag.value;
            return true;
        }
        // The whole argument is quoted, with any value joined to it.
        error_ = "unknown option " + quoted(arg);
        return false;
    }

    // Short options may be run together ("-lj2"); -j takes the rest of the argument,
    // or the next argument when nothing is left.
    bool takeShort(std::size_t& i) {
        const std::string_view arg = args_[i];
        // Starts at 1 to skip the dash. The caller sends only arguments of two or more characters
        // here, so at least one letter is read.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            if (arg[k] == 'l') {
                options_.filesWithMatches = true;
            } else if (arg[k] == 'j') {
                // Returns at once because the rest belongs to the number. In "-lj2" the letter l
                // sets its flag, then j takes "2"; in "-jl" j takes "l" and fails. For "-j" alone
                // the value comes from the next argument.
                return setJobs(k + 1 < arg.size() ? arg.substr(k + 1) : next(i), options_, error_);
            } else {
                // Names only the letter that failed, so "-lx" reports '-x'.
                error_ = "unknown option " + quoted(std::string{'-', arg[k]});
                return false;
            }
        }
        return true;
    }

private:
    // Moves the caller's index onto the value, and the loop's own increment then steps past it. At
    // the end of the list the result is empty, which the callers refuse as a missing value. A
    // value is taken even when it begins with a dash: "--index-dir --json" names a folder
    // "--json".
    std::string_view next(std::size_t& i) {
        if (i + 1 >= args_.size()) return {};
        return args_[++i];
    }

    const std::vector<std::string>& args_;
    CliOptions& options_;
    std::string& error_;
};

}  // namespace

// Options set before a bad argument are dropped with the local object, so the caller gets either a
// complete result or none.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error) {
    CliOptions options;
    OptionReader reader(args, options, error);
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is a name, as grep tools take it.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // After "--" a dash has no meaning, so a second "--" is kept as a name.
            positional.push_back(arg);
        } else if (arg == "--") {
            // Tested before the long options, which would report "--" as unknown.
            optionsEnded = true;
        } else if (!(arg[1] == '-' ? reader.takeLong(i) : reader.takeShort(i))) {
            return std::nullopt;
        }
    }
    // Help and version need no keywords, so they return before that check. The whole list has been
    // read by now, so a bad option beside --help is still an error.
    if (options.help || options.version) return options;
    if (positional.empty()) {
        error = "KEYWORDS is missing";
        return std::nullopt;
    }
    options.keywordText = positional.front();
    // With "a b c" the keyword text is "a" and the targets are "b" and "c". With "a" alone the
    // targets are empty, which is not an error here.
    options.targets.assign(positional.begin() + 1, positional.end());
    return options;
}

}  // namespace veskaro::cli
