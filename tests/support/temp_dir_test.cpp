#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace veskaro::fixtures {
namespace {

TEST(TempDir, RemovesItselfWithNestedUtf8Files) {
    std::filesystem::path root;
    {
        TempDir dir;
        root = dir.path();
        const auto file = dir.file("報告/請求書.xlsx");
        EXPECT_TRUE(std::filesystem::is_directory(file.parent_path()));
        std::ofstream(file) << "x";
        EXPECT_EQ(file.filename().string(), "請求書.xlsx");
        EXPECT_TRUE(std::filesystem::exists(file));
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(TempDir, MovedFromDirectoryLeavesTheFolderToItsNewOwner) {
    TempDir a;
    TempDir b;
    EXPECT_NE(a.path(), b.path());
    const auto root = a.path();
    {
        TempDir moved(std::move(a));
        EXPECT_EQ(moved.path(), root);
        b = std::move(moved);
    }
    EXPECT_TRUE(std::filesystem::exists(root));
    EXPECT_EQ(b.path(), root);
}

}  // namespace
}  // namespace veskaro::fixtures
