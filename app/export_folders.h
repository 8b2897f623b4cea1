#pragma once
// Each export is written to a folder of its own under the temporary folder and left
// there for the viewer, which may keep the workbook open after the program has
// ended; so at its start the program removes the folders its earlier exports left.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro::app {

// Exports older than this are no longer open in any viewer worth keeping them for.
inline constexpr std::chrono::hours kExportFolderAge{24};

// The folder exports are written under: the system's temporary folder.
std::filesystem::path ExportBase();

// Whether `name` is one an export folder gets: "veskaro-" and six letters or digits.
bool IsExportFolderName(std::string_view name);

struct ExportSweep {
    int removed = 0;
    // One line per folder or entry that could not be removed, with the reason.
    std::vector<std::string> failures;
};

// Removes under `base` the export folders of this user that nothing has changed in
// for longer than `age`: only real folders (a link of that name is not followed,
// nor is any link inside one), owned by the user running the program.
ExportSweep RemoveStaleExportFolders(const std::filesystem::path& base,
                                     std::chrono::seconds age = kExportFolderAge);

}  // namespace veskaro::app
