#include "version/version_line.h"

#include "version/version_info.h"

namespace veskaro::version {

namespace {

// Indexes into VersionInfoKeys.
constexpr std::uint8_t kFileVersion = 3;
constexpr std::uint8_t kLegalCopyright = 5;
constexpr std::uint8_t kProductName = 9;

std::string read(std::uint8_t key) {
    std::string text;
    ReadVersionString(key, text);
    return text;
}

}  // namespace

std::string VersionText(std::string_view program) {
    return std::string(program) + " (" + read(kProductName) + ") " + read(kFileVersion) + "\n" +
           read(kLegalCopyright) + "\n";
}

}  // namespace veskaro::version
