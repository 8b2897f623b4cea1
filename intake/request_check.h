#pragma once
// Which refusal messages a search request earns, in the order they are shown.
#include <string_view>
#include <vector>

namespace veskaro::intake {

inline constexpr int kRowSelectItem = 3;
inline constexpr int kRowSelectTargetsAndWords = 4;
inline constexpr int kRowSelectTargets = 5;
inline constexpr int kRowInputWords = 6;

// Empty when the request may start. A memo of blanks or line breaks counts as
// having targets; keyword text is trimmed before it is judged.
std::vector<int> RefusalRows(bool anyOption, std::string_view memoText, std::string_view keywordText);

}  // namespace veskaro::intake
