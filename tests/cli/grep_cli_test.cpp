// veskaro-grep as a user runs it: arguments, output, exit status, interruption.
#include <gtest/gtest.h>
#include <signal.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/support/hostile_books.h"
#include "tests/support/minimal_ooxml.h"
#include "tests/support/same_content.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xlsx_fixture.h"

namespace fs = std::filesystem;
using veskaro::fixtures::TempDir;
using veskaro::fixtures::XlsxFixture;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
    long peakKb = 0;      // the program's peak resident memory
    double seconds = 0;   // from start to exit
    bool unprivileged = false;
};

struct RunOptions {
    bool interruptAfterFirstRow = false;
    // Root reads any folder: to meet a folder it may not enter, the program runs as
    // the unprivileged user instead.
    bool unprivileged = false;
    std::string stdoutPath;  // empty: a file of the test's own
};

constexpr uid_t kNobody = 65534;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the program with its output in files; `interruptAfterFirstRow` sends SIGINT
// once the first row has been written.
Outcome grep(const std::vector<std::string>& args, const RunOptions& options) {
    TempDir io;
    const fs::path outFile = io.file("out"), errFile = io.file("err");
    const bool drop = options.unprivileged && ::geteuid() == 0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        freopen(options.stdoutPath.empty() ? outFile.c_str() : options.stdoutPath.c_str(), "w", stdout);
        freopen(errFile.c_str(), "w", stderr);
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(VESKARO_GREP)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VESKARO_GREP, argv.data());
        _exit(127);
    }
    if (options.interruptAfterFirstRow) {
        while (slurp(outFile).find('\n') == std::string::npos) usleep(1000);
        kill(pid, SIGINT);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(outFile), slurp(errFile)};
    o.peakKb = usage.ru_maxrss;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.unprivileged = drop;
    return o;
}

Outcome grep(const std::vector<std::string>& args, bool interruptAfterFirstRow = false) {
    RunOptions options;
    options.interruptAfterFirstRow = interruptAfterFirstRow;
    return grep(args, options);
}

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

class GrepCli : public ::testing::Test {
protected:
    void SetUp() override {
        XlsxFixture f;
        f.sheet("Invoice").text("A1", "Grand total").textBox("C3", "請求書 note").sheet("Other").text("A1", "nothing");
        ASSERT_TRUE(f.save(dir.file("books/invoice.xlsx")));
        std::ofstream(dir.file("books/broken.xlsx")) << "not a zip";
    }
    std::string books() const { return (dir.path() / "books").string(); }
    std::string brokenLine() const {
        return "veskaro-grep: " + books() +
               "/broken.xlsx: the file is not a workbook: file at offset 0: expected a zip package or a compound file\n";
    }
    TempDir dir;
};

TEST_F(GrepCli, RowsInTheClipboardLayout) {
    const Outcome o = grep({"TOTAL 請求書", books()});
    EXPECT_EQ(o.status, 0);
    ASSERT_EQ(lines(o.out), 1) << o.out;
    std::vector<std::string> fields;
    std::stringstream row(o.out.substr(0, o.out.size() - 1));
    for (std::string f; std::getline(row, f, '\t');) fields.push_back(f);
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0], "invoice.xlsx");
    EXPECT_EQ(fields[1], "Invoice ");
    EXPECT_EQ(fields[2].size(), 12u);
    EXPECT_EQ(fields[4], books() + "/");
    EXPECT_EQ(fields[5], "TOTAL [請求書] ");
    EXPECT_EQ(o.err, brokenLine());
}

TEST_F(GrepCli, JsonLinesCarryTheRawFields) {
    const Outcome o = grep({"--json", "--sheet-names", "other", books()});
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("\"book\":\"invoice.xlsx\",\"sheet\":\"Other\",\"size\":"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"folder\":\"" + books() + "/\",\"hitwords\":\"sheet[other] \",\"hits\":[{\"keyword\":\"other\",\"in\":\"sheet\"}]}\n"), std::string::npos);
}

TEST_F(GrepCli, ExitStatusAndRefusals) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"nowhere-to-be-found", books()}, 1, brokenLine()},
        {{"--no-text", "total", books()}, 2, "Select retrieved item.\n"},
        {{"total"}, 2, "Select retrieved folder or file.\n"},
        {{"  ", books()}, 2, "Input the search words.\n"},
        {{"--no-text", "", ""}, 2, "Select retrieved item.\nInput the search words and Select retrieved folder or file.\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = grep(c.args);
        EXPECT_EQ(o.status, c.status) << c.args[0];
        EXPECT_EQ(o.err, c.err) << c.args[0];
        EXPECT_EQ(o.out, "");
    }
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--bogus", "x", books()},
                                               {"-j", "0", "x", books()},
                                               {"--jobs", "many", "x", books()},
                                               {"-j"},
                                               {"--jobs=99999", "x", books()}})
        EXPECT_EQ(grep(bad).status, 2) << bad[0];
    EXPECT_EQ(grep({}).status, 2);
    const Outcome help = grep({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: veskaro-grep"), std::string::npos);
    const Outcome version = grep({"--version", "x"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "veskaro-grep (Veskaro for Excel) " VESKARO_VERSION);
}

TEST_F(GrepCli, RelativeTargetsAreShownAsFullPaths) {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    const Outcome o = grep({"--file-names", "--no-text", "invoice", "books/invoice.xlsx"});
    fs::current_path(cwd);
    EXPECT_EQ(o.status, 0);
    EXPECT_NE(o.out.find("\t" + books() + "/\tbook[invoice]\n"), std::string::npos) << o.out;
}

TEST_F(GrepCli, InterruptStopsTheRunAndKeepsItsRows) {
    const fs::path many = dir.path() / "many";
    fs::create_directories(many);
    for (int i = 0; i < 400; ++i) fs::copy_file(dir.path() / "books/invoice.xlsx", many / ("b" + std::to_string(i) + ".xlsx"));
    const Outcome o = grep({"total", many.string()}, true);
    EXPECT_EQ(o.status, 130) << "a search cut short must not look complete";
    EXPECT_GE(lines(o.out), 1);
    EXPECT_LT(lines(o.out), 400);
}

TEST_F(GrepCli, AnyNumberOfJobsGivesTheSameRowsInTheSameOrder) {
    for (int i = 0; i < 12; ++i)
        fs::copy_file(dir.path() / "books/invoice.xlsx", dir.file("books/sub" + std::to_string(i % 3) + "/b" + std::to_string(i) + ".xlsx"));
    const Outcome one = grep({"-j", "1", "--sheet-names", "total", books()});
    ASSERT_EQ(one.status, 0);
    ASSERT_EQ(lines(one.out), 13);
    for (const std::vector<std::string>& jobs : {std::vector<std::string>{"-j3"}, {"--jobs", "8"}, {"--jobs=2"}, {}}) {
        std::vector<std::string> args = jobs;
        args.insert(args.end(), {"--sheet-names", "total", books()});
        const Outcome many = grep(args);
        EXPECT_EQ(many.out, one.out) << (jobs.empty() ? "default" : jobs[0]);
        EXPECT_EQ(many.err, one.err);
    }
    // After "--" a keyword may look like the option.
    EXPECT_EQ(grep({"--", "-j", books()}).status, 1);
}

// One ordinary workbook among every hostile case of a search: it is found, each case
// is named once on standard error in the grep tools' form, and neither memory nor
// time runs away.
TEST_F(GrepCli, HostileFolderIsNamedOnceInBoundedTimeAndMemory) {
    veskaro::fixtures::HostileFolder folder(dir, "plainly here", true);
    folder.openToEveryone();
    RunOptions unprivileged;
    unprivileged.unprivileged = true;
    const Outcome o = grep({"plainly here", folder.root().string(), folder.missingTarget().string()}, unprivileged);
    if (o.status == 127 && o.unprivileged) GTEST_SKIP() << "the program cannot be run by an unprivileged user here";
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(lines(o.out), 1);
    EXPECT_EQ(o.out.rfind("ordinary.xlsx\t", 0), 0u) << o.out;
    for (const auto& path : folder.reported()) {
        const std::string head = "veskaro-grep: " + path.string() + ": ";
        int named = 0;
        for (std::size_t at = o.err.find(head); at != std::string::npos; at = o.err.find(head, at + 1))
            if (at == 0 || o.err[at - 1] == '\n') ++named;
        EXPECT_EQ(named, 1) << path;
    }
    EXPECT_EQ(lines(o.err), static_cast<int>(folder.reported().size())) << o.err;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // both cost memory and time of their own
    EXPECT_LT(o.peakKb, 256 * 1024);
    EXPECT_LT(o.seconds, 5.0);
#endif
}

TEST_F(GrepCli, OutputThatCannotBeWrittenIsAnError) {
    RunOptions full;
    full.stdoutPath = "/dev/full";
    const Outcome o = grep({"total", books()}, full);
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("veskaro-grep: write error: No space left on device\n"), std::string::npos) << o.err;
}

// A file name is bytes: one that is not UTF-8 is given as those bytes in JSON.
TEST_F(GrepCli, JsonGivesNonUtf8NamesAsBytes) {
    const std::string name = "caf\xe9.xlsx";  // Latin-1, as an old share may hold
    fs::copy_file(dir.path() / "books/invoice.xlsx", dir.path() / name);
    const Outcome o = grep({"--json", "--no-text", "--file-names", "caf", (dir.path() / name).string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("{\"book\":{\"bytes\":\"Y2Fm6S54bHN4\"},\"sheet\":\"\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"folder\":\"" + dir.path().string() + "/\""), std::string::npos) << o.out;
}

// Where each kind of hit is, in each format, as --where and --json give it. The .xls
// was converted by an application that makes the text box a rectangle of its own
// name and size.
TEST(GrepCliWhere, EveryKindOfHitInEveryFormat) {
    TempDir dir;
    const std::string xlsx = dir.file("same_content.xlsx").string();
    auto book = veskaro::fixtures::sameContentXlsx();
    ASSERT_TRUE(book.save(xlsx)) << book.error();
    const std::string xlsb = dir.file("same_content.xlsb").string();
    std::string why;
    ASSERT_TRUE(veskaro::fixtures::writeXlsb(xlsb, veskaro::fixtures::sameContentXlsb(), &why)) << why;
    const std::string xls = std::string(VESKARO_SOURCE_DIR) + "/tests/fixtures/same_content.xls";

    struct Case {
        const char* kind;
        std::vector<std::string> options;  // the keyword last
        std::string where;                 // the row's --where field
        std::string json;                  // its "hits" value
    };
    const auto cases = [](bool converted) {
        const std::string shape = converted ? "I5:Rectangle 2" : "J6:TextBox 1";
        const std::string shapeName = converted ? "Rectangle 2" : "TextBox 1";
        const std::string shapeCell = converted ? "I5" : "J6";
        return std::vector<Case>{
            {"cell", {"請求書"}, "C1:請求書 2026",
             R"([{"keyword":"請求書","in":"cell","address":"C1","text":"請求書 2026"}])"},
            {"shape", {"courier"}, "shape:" + shape,
             R"([{"keyword":"courier","in":"shape","shape":")" + shapeName + R"(","address":")" + shapeCell + R"("}])"},
            {"note", {"maría"}, "note:D4:Comment 1",
             R"([{"keyword":"maría","in":"note","shape":"Comment 1","address":"D4"}])"},
            {"sheet", {"--sheet-names", "--no-text", "hidden"}, "sheet:", R"([{"keyword":"hidden","in":"sheet"}])"},
            {"file", {"--file-names", "content"}, "file:", R"([{"keyword":"content","in":"file"}])"},
        };
    };
    for (const auto& [format, path] : std::vector<std::pair<std::string, std::string>>{
             {"xlsx", xlsx}, {"xls", xls}, {"xlsb", xlsb}}) {
        for (const Case& c : cases(format == "xls")) {
            std::vector<std::string> args = {"-j", "1", "--where"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.push_back(path);
            const Outcome tsv = grep(args);
            EXPECT_EQ(tsv.status, 0) << format << " " << c.kind << ": " << tsv.err;
            // One row; its seventh field says where.
            const std::string line = tsv.out.substr(0, tsv.out.find('\n'));
            EXPECT_EQ(line.substr(line.rfind('\t') + 1), c.where) << format << " " << c.kind << ": " << tsv.out;
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << format << " " << c.kind;

            args[2] = "--json";
            const Outcome json = grep(args);
            const std::string first = json.out.substr(0, json.out.find('\n'));
            const auto hits = first.find(",\"hits\":");
            ASSERT_NE(hits, std::string::npos) << first;
            EXPECT_EQ(first.substr(hits + 8), c.json + "}") << format << " " << c.kind;
        }
    }
}

TEST(GrepCliWhere, CellTextStaysOneFieldOnOneLine) {
    TempDir dir;
    XlsxFixture f;
    f.sheet("S").text("B2", "a\tb\nc\\d total");
    ASSERT_TRUE(f.save(dir.file("b.xlsx")));
    const Outcome o = grep({"--where", "total", dir.file("b.xlsx").string()});
    EXPECT_EQ(lines(o.out), 1) << o.out;
    EXPECT_NE(o.out.find("\tB2:a\\tb\\nc\\\\d total\n"), std::string::npos) << o.out;
}

TEST(GrepCliTargets, BlankLinesArePassedOverSilently) {
    TempDir dir;
    XlsxFixture f;
    f.sheet("S").text("A1", "total");
    ASSERT_TRUE(f.save(dir.file("b.xlsx")));
    const std::string missing = dir.file("missing.xlsx").string();
    // An empty argument is a blank line of the target list.
    const Outcome o = grep({"total", "", dir.file("b.xlsx").string(), "", missing});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(lines(o.out), 1) << o.out;
    EXPECT_EQ(o.err, "veskaro-grep: " + missing + ": No such file or directory\n");
}

// Names come from the files: a folder, a workbook or a sheet named with a tab or a
// line break still gives one line of six fields per row, its escapes undone by a
// reader of the grep tools' convention. A target holding a line break is one path.
TEST(GrepCliNames, NamesWithTabsAndBreaksStayOneRowEach) {
    TempDir dir;
    const std::string folder = "in\tthe\nfolder";
    const std::string book = "two\nlines\\.xlsx";
    // A sheet name's tab and line breaks survive the XML only as references.
    auto odd = veskaro::fixtures::minimalOoxml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)", {"total"});
    const std::string plainName = "name=\"Sheet1\"";
    odd.workbook.bytes.replace(odd.workbook.bytes.find(plainName), plainName.size(),
                               "name=\"tab&#9;and&#10;line&#13;\"");
    ASSERT_TRUE(veskaro::fixtures::writeZip(dir.file(folder + "/" + book), odd.entries()));
    XlsxFixture f;
    f.sheet("plain").text("A1", "total");
    ASSERT_TRUE(f.save(dir.file(folder + "/plain.xlsx"))) << f.error();

    const std::string escapedFolder = dir.path().string() + "/in\\tthe\\nfolder/";
    struct Case {
        std::string target;
        std::vector<std::vector<std::string>> rows;  // book, sheet
    };
    const Case cases[] = {
        {dir.path().string(), {{"plain.xlsx", "plain "}, {"two\\nlines\\\\.xlsx", "tab\\tand\\nline\\r "}}},
        {dir.file(folder + "/" + book).string(), {{"two\\nlines\\\\.xlsx", "tab\\tand\\nline\\r "}}},
    };
    for (const Case& c : cases) {
        const Outcome o = grep({"-j", "1", "total", c.target});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        std::vector<std::vector<std::string>> rows;
        std::stringstream out(o.out);
        for (std::string line; std::getline(out, line);) {
            std::vector<std::string> fields;
            std::stringstream row(line);
            for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
            rows.push_back(fields);
        }
        ASSERT_EQ(rows.size(), c.rows.size()) << o.out;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(rows[i].size(), 6u) << o.out;
            EXPECT_EQ(rows[i][0], c.rows[i][0]);
            EXPECT_EQ(rows[i][1], c.rows[i][1]);
            EXPECT_EQ(rows[i][4], escapedFolder);
        }
    }
}

// A file named to look like two messages, or to drive the terminal, is named in one
// line with its control characters escaped; an ordinary name is named as it is.
TEST(GrepCliNames, MessagesNameEachFileInOneLine) {
    TempDir dir;
    const std::string reason =
        ": the file is not a workbook: file at offset 0: expected a zip package or a compound file\n";
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"broken.xls: the workbook is damaged: x\nveskaro-grep: important.xls",
         "broken.xls: the workbook is damaged: x\\nveskaro-grep: important.xls"},
        {"\x1b[31mred\x1b[0m\r.xls", "\\x1b[31mred\\x1b[0m\\r.xls"},
        {"ordinary name.xls", "ordinary name.xls"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.file(c.name)) << "not a workbook";
        const Outcome o = grep({"total", dir.file(c.name).string()});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "veskaro-grep: " + dir.path().string() + "/" + c.shown + reason);
        // Trace lines name the file too, each in a line of its own.
        const Outcome traced = grep({"--trace", "total", dir.file(c.name).string()});
        EXPECT_NE(traced.err.find(c.shown), std::string::npos) << traced.err;
        EXPECT_EQ(traced.err.find("\nveskaro-grep: important.xls"), std::string::npos) << traced.err;
        EXPECT_EQ(traced.err.find('\x1b'), std::string::npos) << traced.err;
    }
    // A missing target is named so too, and so is a bad option.
    const Outcome missing = grep({"total", dir.file("gone\n.xlsx").string()});
    EXPECT_EQ(missing.err, "veskaro-grep: " + dir.path().string() + "/gone\\n.xlsx: No such file or directory\n");
    const Outcome option = grep({"--bad\noption", "total", dir.path().string()});
    EXPECT_EQ(option.status, 2);
    EXPECT_EQ(option.err.substr(0, option.err.find("\n\n")), "veskaro-grep: unknown option --bad\\noption");
}
