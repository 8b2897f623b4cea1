/*
 * Escapes the text first and adds the line break afterwards, so that the break itself stays real.
 */
#include "cli/message_line.h"

#include <string>

#include "rules/escaped_text.h"

namespace veskaro::cli {

void WriteMessageLine(std::FILE* err, std::string_view text) {
    const std::string line = rules::EscapedForTerminal(text) + '\n';
    std::fwrite(line.data(), 1, line.size(), err);
}

}  // namespace veskaro::cli
