/*
 * Lower-cases both texts on every call before the substring test; callers of DefaultFolder share
 * one static object.
 */
#include "rules/containment.h"

namespace veskaro::rules {

bool CaseFolder::contains(std::string_view text, std::string_view keyword) const {
    if (keyword.empty()) return false;
    return containsLowered(lower(text), lower(keyword));
}

const CaseFolder& DefaultFolder() {
    static const CaseFolder folder;
    return folder;
}

}  // namespace veskaro::rules
