#pragma once
// A fresh folder under the system temp folder for one test, removed with everything
// in it when the test ends, so parallel tests never see each other's files.
#include <filesystem>
#include <string_view>

namespace veskaro::fixtures {

// A path from UTF-8 text, whatever the platform's native encoding.
std::filesystem::path utf8Path(std::string_view utf8);

class TempDir {
public:
    TempDir();  // throws std::filesystem::filesystem_error when no folder can be made
    ~TempDir();
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // `name` is UTF-8 and may hold '/'-separated subfolders, which are created;
    // the file itself is not.
    std::filesystem::path file(std::string_view name) const;

private:
    void remove() noexcept;
    std::filesystem::path path_;
};

}  // namespace veskaro::fixtures
