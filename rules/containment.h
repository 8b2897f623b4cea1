#pragma once
// Keyword containment: both texts lower-cased with the locale's rules for whole
// strings, then an exact substring test. An empty keyword is contained in nothing.
#include <memory>
#include <string>
#include <string_view>

struct UCaseMap;

namespace veskaro::rules {

class CaseFolder {
public:
    // `locale` is an ICU locale id; empty means the process's default locale.
    explicit CaseFolder(const std::string& locale = "");
    ~CaseFolder();
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;

    // Lower-cases UTF-8 text. Comparing lower-cased UTF-8 byte strings as substrings
    // gives the same answer as comparing their UTF-16 code units.
    std::string lower(std::string_view text) const;
    void lowerInto(std::string_view text, std::string& out) const;

    // Containment of an already lower-cased keyword in an already lower-cased text.
    static bool containsLowered(std::string_view loweredText, std::string_view loweredKeyword) {
        return !loweredKeyword.empty() && loweredText.find(loweredKeyword) != std::string_view::npos;
    }
    bool contains(std::string_view text, std::string_view keyword) const;

    const std::string& locale() const { return locale_; }

private:
    std::string locale_;
    UCaseMap* map_ = nullptr;
    bool asciiIsPlain_ = true;  // false where ASCII letters fold unusually (Turkic I)
};

// The folder for the process's default locale, made once.
const CaseFolder& DefaultFolder();

}  // namespace veskaro::rules
