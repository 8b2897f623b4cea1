#include "cli/exit_status.h"

namespace veskaro::cli {

int ExitStatus(const RunEnd& end) {
    if (end.writeError != 0) return 2;
    // An interrupted search is not a complete one, whatever it found: say so as
    // shells expect of a program ended by a signal.
    if (end.signal != 0) return 128 + end.signal;
    if (end.unsearched > 0 || end.failed) return 2;
    return end.rows > 0 ? 0 : 1;
}

}  // namespace veskaro::cli
