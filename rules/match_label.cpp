/*
 * Finds the first listed keyword that a subject contains and writes it into a label template.
 */
#include "rules/match_label.h"

#include "text/text_units.h"

namespace veskaro::rules {

const std::string* FirstContained(std::string_view subject, const std::vector<std::string>& keywords,
                                  const CaseFolder& folder) {
    const std::string lowered = folder.lower(subject);
    for (const std::string& keyword : keywords)
        if (CaseFolder::containsLowered(lowered, folder.lower(keyword))) return &keyword;
    // The pointer returned above leads into `keywords`, so it is good only while that vector is
    // unchanged.
    return nullptr;
}

std::string MatchLabel(std::string_view subject, std::string_view labelTemplate,
                       const std::vector<std::string>& keywords, const CaseFolder& folder) {
    const std::string* keyword = FirstContained(subject, keywords, folder);
    // The keyword goes in as the list spells it: "Sales" found in "sales.xls" gives book[Sales]
    // with kBookTemplate.
    return keyword ? text::Replace(labelTemplate, kKeywordPlaceholder, *keyword) : std::string();
}

}  // namespace veskaro::rules
