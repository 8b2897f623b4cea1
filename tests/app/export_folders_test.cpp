// The sweep of earlier exports' folders at the program's start: only this user's
// folders of the export's own name that nothing has changed in for a day go, and
// no link is followed on the way.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app/export_folders.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using namespace veskaro::app;
using veskaro::fixtures::TempDir;

namespace {

constexpr uid_t kNobody = 65534;

void write(const fs::path& file) { std::ofstream(file) << "x"; }

// Sets the time of `path` itself (a link is not followed) `hours` back.
void makeOld(const fs::path& path, int hours) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - hours * 3600;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// An export's folder with a workbook, a folder in it and a link out to `outside`,
// everything in it `hours` old.
void exportFolder(const fs::path& folder, int hours, const fs::path& outside) {
    fs::create_directories(folder / "inner");
    write(folder / "Book1.xlsx");
    write(folder / "inner" / "x.txt");
    fs::create_directory_symlink(outside, folder / "link");
    for (const char* entry : {"inner/x.txt", "inner", "Book1.xlsx", "link"}) makeOld(folder / entry, hours);
    makeOld(folder, hours);
}

}  // namespace

TEST(ExportFolders, NamesOfTheExportsOwnMaking) {
    struct Case {
        const char* name;
        bool ours;
    };
    const Case cases[] = {
        {"veskaro-AbC123", true},   {"veskaro-zzzzzz", true},  {"veskaro-test-AbC123", false},
        {"veskaro-AbC12", false},   {"veskaro-AbC1234", false}, {"veskaro-AbC-12", false},
        {"Veskaro-AbC123", false},  {"other-AbC123", false},   {"veskaro-\xc3\xa9" "bC12", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsExportFolderName(c.name), c.ours) << c.name;
}

TEST(ExportFolders, OnlyStaleFoldersOfTheUserGoAndNoLinkIsFollowed) {
    TempDir base, elsewhere;
    const fs::path outside = elsewhere.path() / "keep";
    fs::create_directory(outside);
    write(outside / "precious.txt");

    exportFolder(base.path() / "veskaro-Stale1", 48, outside);
    exportFolder(base.path() / "veskaro-Fresh1", 1, outside);
    exportFolder(base.path() / "veskaro-test-Stale2", 48, outside);
    exportFolder(base.path() / "other-Stale3", 48, outside);
    // Still open in a viewer: its lock file is new, the folder itself old.
    exportFolder(base.path() / "veskaro-InUse1", 48, outside);
    write(base.path() / "veskaro-InUse1" / ".~lock.Book1.xlsx#");
    makeOld(base.path() / "veskaro-InUse1", 48);
    // A link of an export's name to an old folder, and a plain file of that name.
    exportFolder(base.path() / "target", 48, outside);
    fs::create_directory_symlink(base.path() / "target", base.path() / "veskaro-Link01");
    makeOld(base.path() / "veskaro-Link01", 48);
    write(base.path() / "veskaro-File01");
    makeOld(base.path() / "veskaro-File01", 48);
    // Another user's folder (only root can make one here).
    const bool root = ::geteuid() == 0;
    if (root) {
        exportFolder(base.path() / "veskaro-Other1", 48, outside);
        ASSERT_EQ(::lchown((base.path() / "veskaro-Other1").c_str(), kNobody, kNobody), 0);
    }

    const ExportSweep sweep = RemoveStaleExportFolders(base.path());
    EXPECT_EQ(sweep.removed, 1);
    EXPECT_TRUE(sweep.failures.empty()) << sweep.failures.front();
    EXPECT_FALSE(fs::exists(fs::symlink_status(base.path() / "veskaro-Stale1")));
    for (const char* kept : {"veskaro-Fresh1/Book1.xlsx", "veskaro-test-Stale2/Book1.xlsx", "other-Stale3/Book1.xlsx",
                             "veskaro-InUse1/Book1.xlsx", "target/inner/x.txt", "veskaro-File01"})
        EXPECT_TRUE(fs::exists(base.path() / kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(base.path() / "veskaro-Link01"));
    if (root) {
        EXPECT_TRUE(fs::exists(base.path() / "veskaro-Other1/Book1.xlsx"));
    }
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

TEST(ExportFolders, AMissingBaseIsAFailureNotACrash) {
    TempDir base;
    const ExportSweep sweep = RemoveStaleExportFolders(base.path() / "missing");
    EXPECT_EQ(sweep.removed, 0);
    ASSERT_EQ(sweep.failures.size(), 1u);
    EXPECT_NE(sweep.failures[0].find("missing: No such file or directory"), std::string::npos) << sweep.failures[0];
}
