#pragma once
// Hit-words labels: why a row is a hit.
#include <string>
#include <string_view>
#include <vector>

#include "rules/containment.h"

namespace veskaro::rules {

inline constexpr std::string_view kKeywordPlaceholder = "%%skey%%";
inline constexpr std::string_view kBookTemplate = "book[%%skey%%]";
inline constexpr std::string_view kSheetTemplate = "sheet[%%skey%%]";

// The first keyword, in list order, that `subject` contains; null when none.
const std::string* FirstContained(std::string_view subject, const std::vector<std::string>& keywords,
                                  const CaseFolder& folder);

// The template filled with the first keyword, in list order, that `subject`
// contains; empty when it contains none.
std::string MatchLabel(std::string_view subject, std::string_view labelTemplate,
                       const std::vector<std::string>& keywords, const CaseFolder& folder);

inline std::string CellPiece(std::string_view keyword) { return std::string(keyword) + " "; }
// Appended, not concatenated: g++ 12 warns falsely (-Wrestrict) on "literal" + temporary.
inline std::string ShapePiece(std::string_view keyword) {
    std::string piece = "[";
    piece.append(keyword).append("] ");
    return piece;
}

}  // namespace veskaro::rules
