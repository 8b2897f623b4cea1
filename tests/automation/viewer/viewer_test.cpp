// Handing a file to a desktop viewer: which program is chosen, how it is started
// (one argument, no shell, detached), and the URL and jump mark it is given.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "automation/viewer/viewer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"

namespace veskaro::automation::viewer {
namespace {

using Kind = ViewerChoice::Kind;

struct UrlCase {
    const char* path;
    const char* jumpMark;
    const char* url;
};

const UrlCase kUrlCases[] = {
    {"/tmp/a.xlsx", "", "file:///tmp/a.xlsx"},
    {"/tmp/My book.xlsx", "", "file:///tmp/My%20book.xlsx"},
    {"/a-b_c.d~e/F9.xlsx", "", "file:///a-b_c.d~e/F9.xlsx"},
    {"/x/#1 100%?.xlsx", "", "file:///x/%231%20100%25%3F.xlsx"},
    {"/x/it's $(a)+b;c=d&e,@:!*.xlsx", "", "file:///x/it%27s%20%24%28a%29%2Bb%3Bc%3Dd%26e%2C%40%3A%21%2A.xlsx"},
    {"/データ/請求.xlsx", "", "file:///%E3%83%87%E3%83%BC%E3%82%BF/%E8%AB%8B%E6%B1%82.xlsx"},
    {"/tmp/a.xlsx", "Sheet1.B5", "file:///tmp/a.xlsx#Sheet1.B5"},
    {"/tmp/a.xlsx", "'My sheet'.$C$3", "file:///tmp/a.xlsx#'My%20sheet'.$C$3"},
    {"/tmp/a.xlsx", "'Bob''s (old)'.A1", "file:///tmp/a.xlsx#'Bob''s%20(old)'.A1"},
    {"/tmp/a.xlsx", "'#1 100%'.A1", "file:///tmp/a.xlsx#'%231%20100%25'.A1"},
    {"/tmp/a.xlsx", "'請求'.A1", "file:///tmp/a.xlsx#'%E8%AB%8B%E6%B1%82'.A1"},
    {"/tmp/a.xlsx", "'a&b=c+d'!x@y:z/w?", "file:///tmp/a.xlsx#'a&b=c+d'!x@y:z/w?"},
};

TEST(FileUrl, EncodesThePathAndTheJumpMark) {
    for (const auto& c : kUrlCases) EXPECT_EQ(FileUrl(c.path, c.jumpMark), c.url) << c.path << " # " << c.jumpMark;
}

struct MarkCase {
    const char* sheet;
    std::uint32_t row;
    std::uint32_t column;
    const char* mark;
};

const MarkCase kMarkCases[] = {
    {"Sheet1", 5, 2, "Sheet1.B5"},
    {"_data_2", 1, 27, "_data_2.AA1"},
    {"Summary", 1'048'576, 16'384, "Summary.XFD1048576"},
    {"My sheet", 3, 3, "'My sheet'.C3"},
    {"Bob's", 1, 1, "'Bob''s'.A1"},
    {"''", 1, 52, "''''''.AZ1"},
    {"2024", 10, 26, "'2024'.Z10"},
    {"AB12", 1, 1, "'AB12'.A1"},
    {"XFD1", 1, 1, "'XFD1'.A1"},
    {"ABCD12", 1, 1, "ABCD12.A1"},
    {"Sheet-1", 2, 1, "'Sheet-1'.A2"},
    {"請求", 2, 702, "'請求'.ZZ2"},
    {"Ärger", 1, 703, "'Ärger'.AAA1"},
    {"", 1, 1, "''.A1"},
};

TEST(CellJumpMark, QuotesSheetNamesThatAreNotPlain) {
    for (const auto& c : kMarkCases)
        EXPECT_EQ(CellJumpMark(c.sheet, c.row, c.column), c.mark) << c.sheet << " " << c.row << "," << c.column;
}

void writeFile(const std::filesystem::path& path, const std::string& text, bool executable) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    ::chmod(path.c_str(), executable ? 0755 : 0644);
}

class ChooseViewerTest : public ::testing::Test {
protected:
    fixtures::ScopedEnvironment environment_;
    fixtures::TempDir dir_;
    std::string bin(const std::string& folder) const { return (dir_.path() / folder).string(); }
    std::string program(const std::string& folder, const std::string& name) const { return bin(folder) + "/" + name; }
};

TEST_F(ChooseViewerTest, TakesTheConfiguredProgramThenTheOfficeSuiteThenTheSystemOpener) {
    writeFile(program("both", "soffice"), "#!/bin/sh\n", true);
    writeFile(program("both", "xdg-open"), "#!/bin/sh\n", true);
    writeFile(program("opener", "xdg-open"), "#!/bin/sh\n", true);
    writeFile(program("plain", "soffice"), "#!/bin/sh\n", false);
    writeFile(program("plain", "xdg-open"), "#!/bin/sh\n", true);
    std::filesystem::create_directories(program("folder", "soffice"));
    std::filesystem::create_directories(bin("empty"));

    struct Case {
        const char* what;
        std::optional<std::string> environmentViewer;
        std::string setting;
        std::string path;
        std::optional<ViewerChoice> expected;
    };
    const Case cases[] = {
        {"environment first", "my-viewer", "other", bin("both"), ViewerChoice{"my-viewer", Kind::Configured}},
        {"no word splitting", "/opt/my viewer --new", "", bin("both"),
         ViewerChoice{"/opt/my viewer --new", Kind::Configured}},
        {"empty environment value", "", "/opt/v", bin("both"), ViewerChoice{"/opt/v", Kind::Configured}},
        {"setting", std::nullopt, "viewer --flag", bin("both"), ViewerChoice{"viewer --flag", Kind::Configured}},
        {"office suite", std::nullopt, "", bin("both"), ViewerChoice{program("both", "soffice"), Kind::Office}},
        {"office suite after the opener on PATH", std::nullopt, "", bin("opener") + ":" + bin("both"),
         ViewerChoice{program("both", "soffice"), Kind::Office}},
        {"system opener", std::nullopt, "", bin("opener"),
         ViewerChoice{program("opener", "xdg-open"), Kind::SystemOpener}},
        {"not executable", std::nullopt, "", bin("plain"),
         ViewerChoice{program("plain", "xdg-open"), Kind::SystemOpener}},
        {"a folder", std::nullopt, "", bin("folder") + ":" + bin("opener"),
         ViewerChoice{program("opener", "xdg-open"), Kind::SystemOpener}},
        {"nothing", std::nullopt, "", bin("empty"), std::nullopt},
        {"empty PATH entries are not the current folder", std::nullopt, "", ":" + bin("empty") + "::", std::nullopt},
    };
    // An empty PATH entry would find these if it meant the current folder.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(bin("both"));
    for (const auto& c : cases) {
        environment_.set("VESKARO_VIEWER", c.environmentViewer);
        environment_.set("PATH", c.path);
        EXPECT_EQ(ChooseViewer(c.setting), c.expected) << c.what;
    }
    std::filesystem::current_path(before);
}

class StartViewerTest : public ::testing::Test {
protected:
    fixtures::ScopedEnvironment environment_;
    fixtures::TempDir dir_;
    std::filesystem::path record_ = dir_.file("record.txt");

    // A viewer that writes its argument count, its arguments (one a line), and
    // whether it shares this process's session, then stays a while as a viewer would.
    std::string fakeViewer(const std::string& name) const {
        const auto path = dir_.file("bin/" + name);
        writeFile(path,
                  "#!/bin/sh\n"
                  "session=$(cut -d' ' -f6 /proc/$$/stat)\n"
                  "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; echo \"session $session\"; } > '" +
                      record_.string() + ".part'\n"
                  "mv '" + record_.string() + ".part' '" + record_.string() + "'\n"
                  "sleep 1\n",
                  true);
        return path.string();
    }

    // The lines recorded, once the viewer has written them.
    std::vector<std::string> recorded() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(record_) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(record_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(StartViewerTest, GivesExactlyOneArgumentWithoutAShellToADetachedProgram) {
    const std::string marker = dir_.file("shell-ran").string();
    const std::string argument = "file:///tmp/a b.xlsx#'x''y'.A1 $(touch " + marker + ") `touch " + marker +
                                 "` ; touch " + marker + " | > \"q\" *";
    ASSERT_TRUE(StartViewer({fakeViewer("viewer"), Kind::Configured}, argument));
    // Nothing is left for this process to wait for.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    const auto lines = recorded();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], argument);
    EXPECT_NE(lines[2], "session " + std::to_string(::getsid(0)));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(StartViewerTest, FindsAProgramNamedWithoutAPathOnPath) {
    fakeViewer("named-viewer");
    const char* path = std::getenv("PATH");
    environment_.set("PATH", dir_.file("bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    ASSERT_TRUE(StartViewer({"named-viewer", Kind::Configured}, "file:///x.xlsx"));
    const auto lines = recorded();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "file:///x.xlsx");
}

TEST_F(StartViewerTest, ReportsAProgramThatCannotBeStarted) {
    writeFile(dir_.file("bin/not-executable"), "#!/bin/sh\n", false);
    writeFile(dir_.file("bin/bad-interpreter"), "#!/nonexistent/interpreter\n", true);
    std::filesystem::create_directories(dir_.file("bin/folder"));
    environment_.set("PATH", dir_.file("bin").string());
    const std::string programs[] = {
        "",
        dir_.file("bin/missing").string(),
        "missing-on-path",
        "not-executable",
        dir_.file("bin/not-executable").string(),
        dir_.file("bin/bad-interpreter").string(),
        dir_.file("bin/folder").string(),
    };
    for (const auto& program : programs) EXPECT_FALSE(StartViewer({program, Kind::Configured}, "x")) << program;
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace veskaro::automation::viewer
