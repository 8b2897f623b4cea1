#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace veskaro::fixtures {

std::filesystem::path utf8Path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veskaro-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::filesystem::filesystem_error("cannot create a temporary folder", pattern,
                                                std::error_code(errno, std::generic_category()));
    path_ = pattern;
}

TempDir::~TempDir() { remove(); }

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

std::filesystem::path TempDir::file(std::string_view name) const {
    auto file = path_ / utf8Path(name);
    std::filesystem::create_directories(file.parent_path());
    return file;
}

void TempDir::remove() noexcept {
    if (path_.empty()) return;
    std::error_code ignored;  // a test that failed half-way must not also fail in cleanup
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace veskaro::fixtures
