#pragma once
// Opens a saved package to replace or add whole parts. Every part written gets the
// same fixed timestamp, so the same input always gives the same bytes on disk.
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace veskaro::fixtures {

// The DOS epoch, which libxlsxwriter also stamps on every part it writes.
std::time_t fixedPartTime();

class PackageEditor {
public:
    // Empty on failure, with the reason in `error`.
    static std::unique_ptr<PackageEditor> open(const std::filesystem::path& package, std::string& error);
    ~PackageEditor();
    PackageEditor(const PackageEditor&) = delete;
    PackageEditor& operator=(const PackageEditor&) = delete;

    bool has(std::string_view part) const;
    // The part as it will be saved: pending writes are seen before they are committed.
    std::optional<std::string> read(std::string_view part) const;
    void write(std::string part, std::string bytes);
    bool commit(std::string& error);

private:
    explicit PackageEditor(::zip* archive) : archive_(archive) {}
    ::zip* archive_;
    std::map<std::string, std::string, std::less<>> pending_;
};

}  // namespace veskaro::fixtures
