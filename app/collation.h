#pragma once
// Text order as the user's locale sees it, letter case ignored: the order the
// result list sorts by. Only text is compared; sizes and times order by value
// because of their fixed, right-aligned forms.
#include <memory>
#include <string>
#include <string_view>

struct UCollator;

namespace veskaro::app {

class TextCollator {
public:
    // `locale` is an ICU locale id; empty means the process's default locale.
    explicit TextCollator(const std::string& locale = "");
    ~TextCollator();
    TextCollator(const TextCollator&) = delete;
    TextCollator& operator=(const TextCollator&) = delete;

    // -1, 0 or +1 for two UTF-8 texts.
    int compare(std::string_view a, std::string_view b) const;

    const std::string& locale() const { return locale_; }

private:
    std::string locale_;
    UCollator* collator_ = nullptr;
};

// The collator of the process's default locale, made once.
const TextCollator& DefaultCollator();

}  // namespace veskaro::app
