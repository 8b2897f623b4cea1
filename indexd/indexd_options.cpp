/*
 * Turns the command line and the configuration files it names into one checked IndexdOptions.
 * ParseIndexdOptions first reads the files into a list of "--key=value" arguments, then adds the
 * line's own arguments and walks that one list, so both sources go through the same checks. A
 * later setting replaces an earlier one, while roots add up. The first refusal ends the parse with
 * an error and no options.
 */
#include "indexd/indexd_options.h"

#include <charconv>
#include <fstream>

#include "team/pg_db.h"

namespace veskaro::indexd {

namespace {

// Takes the text only if the whole of it is a number in range: "12x", "+5" and an empty text are
// refused, and out then keeps its old value.
bool wholeNumber(const std::string& text, int low, int high, int& out) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// The configuration file: "key = value" lines, '#' comments; keys are the long
// options' names.
bool readConfig(const std::string& path, std::vector<std::string>& args, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the configuration " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Taking off a trailing '\r' lets a file with CRLF line ends read the same.
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits: "database = host=db port=5432" becomes "--database=host=db
        // port=5432", which the parser again splits at its first '='.
        const auto eq = line.find('=');
        // Without '=' the key is empty and the line is refused below, before eq + 1 is used.
        const std::string key = eq == std::string::npos ? std::string() : trimmed(line.substr(0, eq));
        // A value may hold '=' itself (a connection string does): the key is one word.
        const bool word = !key.empty() && key.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
        if (!word) {
            error = path + ":" + std::to_string(number) + ": not \"key = value\"";
            return false;
        }
        args.push_back("--" + key + "=" + trimmed(line.substr(eq + 1)));
    }
    return true;
}

}  // namespace

const char* IndexdUsage() {
    return "Usage: veskaro-indexd --database URL --root FOLDER [--root FOLDER ...] [OPTION...]\n"
           "       veskaro-indexd --database URL --init\n"
           "Keeps a PostgreSQL team index of the workbooks under each root for the\n"
           "desktops' searches. The password comes from ~/.pgpass or PGPASSWORD.\n\n"
           "  --database=URL     libpq connection string or postgresql:// URL\n"
           "  --root=FOLDER      a folder to index (absolute); may be repeated\n"
           "  --init             make or update the schema and roles, then stop\n"
           "  --once             one pass over the roots, then stop\n"
           "  --interval=SECONDS between passes (default 900)\n"
           "  --no-watch         walk on the interval only, not on inotify events\n"
           "  --jobs=N           workbooks examined at once (default: one a core)\n"
           "  --config=FILE      read \"key = value\" lines of these options first\n"
           "  --help, --version\n";
}

Parsed ParseIndexdOptions(const std::vector<std::string>& given) {
    Parsed out;
    IndexdOptions o;
    std::vector<std::string> args;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string& a = given[i];
        if (a.rfind("--config", 0) == 0) {
            std::string file;
            if (a.size() > 9 && a[8] == '=') file = a.substr(9);
            else if (a == "--config" && i + 1 < given.size()) file = given[++i];
            else return {std::nullopt, "--config needs a file", false, false};
            if (!readConfig(file, args, out.error)) return out;
        }
    }
    // A second walk, so that the file's settings stand before the line's wherever --config was
    // given: "interval = 600" in the file and --interval=60 on the line give 60.
    for (std::size_t i = 0; i < given.size(); ++i) {
        // The file's name is the next argument and has to be skipped with it.
        if (given[i] == "--config") ++i;
        else if (given[i].rfind("--config=", 0) != 0) args.push_back(given[i]);
    }
    // A "config" key inside a file arrives here as --config=..., which no branch below knows, so a
    // file cannot name further files.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool hasValue = false;
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        // Takes the part after '=' or else the next argument, moving i past it so that it is not
        // read as an option. An empty "--name=" counts as given, so the branches test for an empty
        // value themselves.
        auto needValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        // Returns before the checks at the end, so --help works without --database; a
        // configuration that cannot be read is still refused first.
        if (name == "--help" || name == "-h") {
            out.help = true;
            return out;
        }
        if (name == "--version") {
            out.version = true;
            return out;
        }
        if (name == "--init") o.init = true;
        else if (name == "--once") o.once = true;
        else if (name == "--no-watch") o.watch = false;
        else if (name == "--database") {
            if (!needValue() || value.empty()) return {std::nullopt, "--database needs a connection string", false, false};
            // A command line shows in ps to every user, and a configuration file is
            // easily left readable: neither may carry the password.
            if (team::ConnInfoHasPassword(value))
                return {std::nullopt,
                        "--database: the password belongs in ~/.pgpass, PGPASSFILE or the service's credentials, "
                        "not in the connection string",
                        false, false};
            o.database = value;
        } else if (name == "--root") {
            if (!needValue() || value.empty() || value[0] != '/')
                return {std::nullopt, "--root needs an absolute folder", false, false};
            while (value.size() > 1 && value.back() == '/') value.pop_back();
            // "/srv/share//" is kept as "/srv/share", and "/" alone stays as it is.
            o.roots.push_back(value);
        } else if (name == "--interval") {
            if (!needValue() || !wholeNumber(value, 1, 7 * 24 * 3600, o.intervalSeconds))
                return {std::nullopt, "--interval needs seconds from 1 to 604800", false, false};
        } else if (name == "--jobs") {
            if (!needValue() || !wholeNumber(value, 0, 256, o.jobs))
                return {std::nullopt, "--jobs needs a number from 0 to 256", false, false};
        } else {
            return {std::nullopt, "unknown option " + args[i], false, false};
        }
    }
    // Checked after the whole list, since either source may give it.
    if (o.database.empty()) return {std::nullopt, "--database is needed", false, false};
    // --init stops after the schema and walks nothing, so it needs no folder.
    if (!o.init && o.roots.empty()) return {std::nullopt, "name at least one --root", false, false};
    // Set only here: a caller that finds options has a line that passed the checks above.
    out.options = std::move(o);
    return out;
}

}  // namespace veskaro::indexd
