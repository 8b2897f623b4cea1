#pragma once
// The two language tables of the user interface, 39 rows each, carried in the
// program. Row numbers are the same in both tables.
#include <string>
#include <string_view>
#include <vector>

namespace veskaro::intake {

inline constexpr int kLangJapanese = 1;
inline constexpr int kLangEnglish = 2;
inline constexpr int kLanguageRows = 39;

// The table for a settings value: English for 2, Japanese for anything else.
const std::vector<std::string>& LanguageTable(int lang);
// Splits a table text into rows at CR LF (or a bare LF).
std::vector<std::string> ParseLanguageTable(std::string_view text);

}  // namespace veskaro::intake
