#pragma once
// Keyword containment: both texts lower-cased code point by code point (each by its
// simple mapping, whatever the locale), then an exact substring test. An empty
// keyword is contained in nothing.
#include <string>
#include <string_view>

#include "text/lower_case.h"

namespace veskaro::rules {

class CaseFolder {
public:
    // Comparing lower-cased UTF-8 byte strings as substrings gives the same answer
    // as comparing their UTF-16 code units.
    std::string lower(std::string_view text) const { return text::Lower(text); }
    void lowerInto(std::string_view text, std::string& out) const { text::LowerInto(text, out); }

    // Containment of an already lower-cased keyword in an already lower-cased text.
    static bool containsLowered(std::string_view loweredText, std::string_view loweredKeyword) {
        return !loweredKeyword.empty() && loweredText.find(loweredKeyword) != std::string_view::npos;
    }
    bool contains(std::string_view text, std::string_view keyword) const;
};

// The one folder the search uses.
const CaseFolder& DefaultFolder();

}  // namespace veskaro::rules
