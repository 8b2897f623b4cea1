#pragma once
// Every line the command line writes to standard error goes through here: paths,
// sheet names and reasons come from files, and a control character in one must not
// make up a second message or drive the terminal.
#include <cstdio>
#include <string_view>

namespace veskaro::cli {

// Writes `text` with its control characters escaped, then a line break.
void WriteMessageLine(std::FILE* err, std::string_view text);

}  // namespace veskaro::cli
