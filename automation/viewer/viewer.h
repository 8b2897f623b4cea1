#pragma once
// Showing a workbook means handing its file to a desktop program that can display
// it: the one the user named, else the office suite, else whatever the desktop opens
// such files with. The engine itself never shows anything.
#include <cstdint>
#include <optional>
#include <string>

namespace veskaro::automation::viewer {

struct ViewerChoice {
    enum class Kind {
        Configured,    // named by the user: environment variable VESKARO_VIEWER or the setting
        Office,        // the office suite's launcher, soffice
        SystemOpener,  // xdg-open: it takes a file URL but no jump mark
    };
    std::string program;  // a path, or a name looked up on PATH when started
    Kind kind = Kind::Configured;

    bool operator==(const ViewerChoice&) const = default;
};

// VESKARO_VIEWER when set and not empty, else `setting` when not empty, else soffice
// found on PATH, else xdg-open found on PATH; none when nothing fits. A configured
// value names one program: it is not split into words nor given to a shell. A
// program found on PATH is given with its full path.
std::optional<ViewerChoice> ChooseViewer(const std::string& setting);

// Starts the program with `argument` as its only argument, detached: it gets a
// session of its own, outlives this process, and leaves no child behind to wait
// for. False when it cannot be started (not found, not executable, no process).
bool StartViewer(const ViewerChoice& viewer, const std::string& argument);

// "file://" and the path, percent-encoded (RFC 3986) except for unreserved
// characters and '/'; then "#" and the jump mark when there is one, encoded the same
// way except for the characters a fragment may hold as they are ('$', '\'', '.', ...).
std::string FileUrl(const std::string& absolutePath, const std::string& jumpMark = {});

// The jump mark of a cell: "Sheet1.B5". The sheet name is quoted, inner quotes
// doubled ("'My sheet'.C3", "'Bob''s'.A1"), unless it is a plain name: ASCII
// letters, digits and '_', not starting with a digit and not read as a cell
// reference itself. `row` and `column` count from 1.
std::string CellJumpMark(const std::string& sheet, std::uint32_t row, std::uint32_t column);

}  // namespace veskaro::automation::viewer
