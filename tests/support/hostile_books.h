#pragma once
// Workbooks and folders a hostile or careless user could hand the search: small
// files that ask for a great deal of work, parts that cannot be read, folder entries
// that are no workbook files, folders that cannot be walked. Each is built in code
// and stays small on disk.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

namespace veskaro::fixtures {

// `sheets` worksheets, each its own small part, all related to one drawing of
// `shapes` shapes without text.
std::vector<ZipEntry> sheetsSharingADrawing(int sheets, int shapes);
// `sheets` worksheets all related to one worksheet part of `cells` cells holding
// `text` with a number after it ("text 1", "text 2", ...).
std::vector<ZipEntry> sheetsSharingOnePart(int sheets, int cells, std::string_view text);
// One sheet holding `text` in A1 and related to a drawing that cannot be read: it
// declares a document type, which the reader refuses.
std::vector<ZipEntry> bookWithUnreadableDrawing(std::string_view text);

// A folder holding one ordinary workbook with `keyword` in a cell beside every
// hostile case of a search, and the paths the search must name, each once.
class HostileFolder {
public:
    // With `lockedFolder`, a folder of mode 000 is among them: only a process that is
    // not root is kept out of it.
    HostileFolder(const TempDir& dir, std::string_view keyword, bool lockedFolder);
    ~HostileFolder();
    HostileFolder(const HostileFolder&) = delete;
    HostileFolder& operator=(const HostileFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& ordinary() const { return ordinary_; }
    // Targets named on their own that do not exist.
    std::filesystem::path missingTarget() const { return root_.parent_path() / "no-such-book.xlsx"; }
    // Everything the search must report, each once: folder entries and the missing target.
    const std::vector<std::filesystem::path>& reported() const { return reported_; }
    // Lets every user read the tree, for a search run under an unprivileged account.
    void openToEveryone() const;

private:
    void makeDeepFolder();

    std::filesystem::path root_, ordinary_, locked_, deep_;
    std::vector<std::filesystem::path> reported_;
};

}  // namespace veskaro::fixtures
