#include "rules/match_label.h"

#include "text/text_units.h"

namespace veskaro::rules {

std::string MatchLabel(std::string_view subject, std::string_view labelTemplate,
                       const std::vector<std::string>& keywords, const CaseFolder& folder) {
    const std::string lowered = folder.lower(subject);
    for (const std::string& keyword : keywords) {
        if (CaseFolder::containsLowered(lowered, folder.lower(keyword)))
            return text::Replace(labelTemplate, kKeywordPlaceholder, keyword);
    }
    return {};
}

}  // namespace veskaro::rules
