/*
 * Cuts the two built-in table texts into rows on first use and hands out references to the
 * finished vectors, which stay in place for later calls.
 */
#include "intake/language_table.h"

#include "intake/language_resources.h"

namespace veskaro::intake {

std::vector<std::string> ParseLanguageTable(std::string_view text) {
    std::vector<std::string> rows;
    std::size_t start = 0;
    // A line feed at the very end opens no further row: "a\r\nb\n" gives "a" and "b". An empty
    // line between two others is kept, so the rows after it hold their numbers.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view row = text.substr(start, end - start);
        if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
        rows.emplace_back(row);
        start = end + 1;
    }
    return rows;
}

const std::vector<std::string>& LanguageTable(int lang) {
    static const std::vector<std::string> ja = ParseLanguageTable(kLangJaText);
    static const std::vector<std::string> en = ParseLanguageTable(kLangEnText);
    return lang == kLangEnglish ? en : ja;
}

}  // namespace veskaro::intake
