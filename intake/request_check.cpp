/*
 * Gathers at most two rows, first the one for a missing option, then one for what is missing among
 * targets and words.
 */
#include "intake/request_check.h"

#include "text/text_units.h"

namespace veskaro::intake {

std::vector<int> RefusalRows(bool anyOption, std::string_view memoText, std::string_view keywordText) {
    std::vector<int> rows;
    if (!anyOption) rows.push_back(kRowSelectItem);
    const bool noTargets = memoText.empty();
    const bool noWords = text::Trim(keywordText).empty();
    // Both missing has a row of its own, so this test must come before the single ones.
    if (noTargets && noWords) rows.push_back(kRowSelectTargetsAndWords);
    else if (noTargets) rows.push_back(kRowSelectTargets);
    else if (noWords) rows.push_back(kRowInputWords);
    return rows;
}

}  // namespace veskaro::intake
