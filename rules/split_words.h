#pragma once
// How the keyword box and the target memo turn into lists.
#include <string>
#include <string_view>
#include <vector>

namespace veskaro::rules {

// Splits `text` like a delimited-text string list in its non-strict mode: runs of
// characters with codes 1..32 separate items, a leading double quote starts a
// quoted item ("" inside stands for one quote), and a delimiter at the very end
// adds one empty item. `list` is emptied first. A null list is a programming error
// and throws std::logic_error("アサートの失敗").
void SplitWords(char delimiter, std::string_view text, std::vector<std::string>* list);

// The memo's lines as list entries: a line ends at CR LF, CR or LF; a final line
// break adds no entry; blank lines stay as empty entries.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace veskaro::rules
