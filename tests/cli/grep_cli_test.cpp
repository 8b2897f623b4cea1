// veskaro-grep as a user runs it: arguments, output, exit status, interruption.
#include <gtest/gtest.h>
#include <signal.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <set>
#include <fstream>
#include <sstream>

#include "tests/paths/test_paths.h"
#include "tests/support/hostile_books.h"
#include "tests/support/minimal_ooxml.h"
#include "tests/support/same_content.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"
#include "tests/support/xlsx_fixture.h"
#include "tools/sanitized.h"

namespace fs = std::filesystem;
const std::string kHint = "Try 'veskaro-grep --help' for more information.\n";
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
        if (!freopen(options.stdoutPath.empty() ? outFile.c_str() : options.stdoutPath.c_str(), "w", stdout) ||
            !freopen(errFile.c_str(), "w", stderr))
            _exit(125);
        if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(veskaro::testpaths::GrepProgram().c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(veskaro::testpaths::GrepProgram().c_str(), argv.data());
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
    EXPECT_EQ(o.status, 2) << "broken.xlsx was not searched";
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
    EXPECT_EQ(o.status, 2) << "broken.xlsx was not searched";
    EXPECT_NE(o.out.find("\"book\":\"invoice.xlsx\",\"sheet\":\"Other\",\"size\":"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"folder\":\"" + books() + "/\",\"hitwords\":\"sheet[other] \",\"hits\":[{\"keyword\":\"other\",\"in\":\"sheet\"}]}\n"), std::string::npos);
}

// Refusals and bad usage: each message named by the program, then the hint, and
// nothing searched. An option may come after the keywords and targets.
TEST_F(GrepCli, ExitStatusAndRefusals) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string jobs = "veskaro-grep: -j/--jobs needs a number from 1 to 1024\n" + kHint;
    const std::string codePage =
        "veskaro-grep: --legacy-code-page needs one of the code pages "
        "1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 932, 936, 949, 950\n" + kHint;
    const Case cases[] = {
        {{"nowhere-to-be-found", books()}, 2, brokenLine()},
        {{"--no-text", "total", books()}, 2, "veskaro-grep: Select retrieved item.\n" + kHint},
        {{"total"}, 2, "veskaro-grep: Select retrieved folder or file.\n" + kHint},
        {{"  ", books()}, 2, "veskaro-grep: Input the search words.\n" + kHint},
        {{"--no-text", "", ""}, 2,
         "veskaro-grep: Select retrieved item.\nveskaro-grep: Input the search words and Select retrieved folder or file.\n" + kHint},
        {{"-i", "total", books()}, 2, "veskaro-grep: unknown option '-i'\n" + kHint},
        {{"total", books(), "-x"}, 2, "veskaro-grep: unknown option '-x'\n" + kHint},
        {{"-li", "total", books()}, 2, "veskaro-grep: unknown option '-i'\n" + kHint},
        {{"-5", books()}, 2, "veskaro-grep: unknown option '-5'\n" + kHint},
        {{"--bogus", "x", books()}, 2, "veskaro-grep: unknown option '--bogus'\n" + kHint},
        {{"--json=yes", "x", books()}, 2, "veskaro-grep: option '--json' takes no value\n" + kHint},
        {{"-j", "0", "x", books()}, 2, jobs},
        {{"--jobs", "many", "x", books()}, 2, jobs},
        {{"-j"}, 2, jobs},
        {{"--jobs=99999", "x", books()}, 2, jobs},
        {{"-lj", "x", books()}, 2, jobs},
        {{"--legacy-code-page=437", "x", books()}, 2, codePage},
        {{"--legacy-code-page", "0", "x", books()}, 2, codePage},
        {{"--legacy-code-page=cp1251", "x", books()}, 2, codePage},
        {{"x", books(), "--legacy-code-page"}, 2, codePage},
        {{}, 2, "veskaro-grep: KEYWORDS is missing\n" + kHint},
    };
    for (const auto& c : cases) {
        const Outcome o = grep(c.args);
        const std::string name = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(o.status, c.status) << name;
        EXPECT_EQ(o.err, c.err) << name;
        EXPECT_EQ(o.out, "") << name;
    }
    const Outcome help = grep({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: veskaro-grep"), std::string::npos);
    const Outcome version = grep({"--version", "x"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "veskaro-grep (Veskaro for Excel) " VESKARO_VERSION);
}

// An Excel 4.0 sheet that does not name its code page, holding "Привет" in
// windows-1251: found in the code page the user names, not in another.
TEST_F(GrepCli, TheLegacyCodePageReadsOldWorkbooks) {
    const unsigned char sheet[] = {
        0x09, 0x04, 0x06, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00,  // BOF: a BIFF4 worksheet
        0x04, 0x02, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x06, 0x00,
        0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2,  // LABEL at A1
        0x0A, 0x00, 0x00, 0x00,              // EOF
    };
    const std::string path = dir.file("legacy/old.xls");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(sheet), sizeof sheet);
    const Outcome cyrillic = grep({"--legacy-code-page=1251", "привет", path});
    EXPECT_EQ(cyrillic.status, 0) << cyrillic.err;
    EXPECT_NE(cyrillic.out.find("old.xls\tSheet 1 \t"), std::string::npos) << cyrillic.out;
    const Outcome greek = grep({"--legacy-code-page", "1253", "привет", path});
    EXPECT_EQ(greek.status, 1) << greek.err;
    EXPECT_EQ(greek.out, "");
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
    ASSERT_EQ(one.status, 2) << "broken.xlsx was not searched";
    ASSERT_EQ(lines(one.out), 13);
    for (const std::vector<std::string>& jobs : {std::vector<std::string>{"-j3"}, {"--jobs", "8"}, {"--jobs=2"}, {}}) {
        std::vector<std::string> args = jobs;
        args.insert(args.end(), {"--sheet-names", "total", books()});
        const Outcome many = grep(args);
        EXPECT_EQ(many.out, one.out) << (jobs.empty() ? "default" : jobs[0]);
        EXPECT_EQ(many.err, one.err);
    }
    // After "--" a keyword may look like the option.
    const Outcome dashed = grep({"--", "-j", books()});
    EXPECT_EQ(dashed.out, "");
    EXPECT_EQ(dashed.err, brokenLine());
}

// One ordinary workbook among every hostile case of a search: it is found, each case
// is named once on standard error in the grep tools' form, and neither memory nor
// time runs away.
TEST_F(GrepCli, HostileFolderIsNamedOnceInBoundedTimeAndMemory) {
    veskaro::fixtures::HostileFolder folder(dir, "plainly here", true);
    folder.openToEveryone();
    RunOptions unprivileged;
    unprivileged.unprivileged = true;
    // The unprivileged user has no cache folder of its own: this is about the folder.
    const Outcome o =
        grep({"--no-index", "plainly here", folder.root().string(), folder.missingTarget().string()}, unprivileged);
    if (o.status == 127 && o.unprivileged) GTEST_SKIP() << "the program cannot be run by an unprivileged user here";
    EXPECT_EQ(o.status, 2) << o.err;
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
#ifndef VESKARO_SANITIZED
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
    const std::string xls = veskaro::testpaths::SourceDir() + "/tests/fixtures/same_content.xls";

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
    EXPECT_EQ(o.status, 2) << "the missing target is an error, the blank lines are not";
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
        EXPECT_EQ(o.status, 2);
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
    EXPECT_EQ(option.err, "veskaro-grep: unknown option '--bad\\noption'\n" + kHint);
}

// grep's rule: a target or workbook that could not be searched, or was searched only
// in part, is an error even beside the rows found; without one, rows give 0 and no
// rows give 1.
TEST(GrepCliStatus, AnErrorOutweighsTheRowsFound) {
    TempDir dir;
    XlsxFixture f;
    f.sheet("S").text("A1", "total");
    const std::string good = dir.file("good.xlsx").string();
    ASSERT_TRUE(f.save(good));
    // Its cells do not hold the keyword, so its unreadable drawing is read; the
    // sheet's name gives the row.
    const std::string partly = dir.file("partly.xlsx").string();
    ASSERT_TRUE(veskaro::fixtures::writeZip(partly, veskaro::fixtures::bookWithUnreadableDrawing("text")));
    const std::string broken = dir.file("broken.xlsx").string();
    std::ofstream(broken) << "not a zip";
    const std::string missing = dir.file("missing.xlsx").string();
    const std::string notFound = "veskaro-grep: " + missing + ": No such file or directory\n";

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        int rows;
        std::string errStart;  // of its only line
    };
    const Case cases[] = {
        {"rows", {"total", good}, 0, 1, ""},
        {"no rows", {"absent", good}, 1, 0, ""},
        {"a missing target alone", {"total", missing}, 2, 0, notFound},
        {"rows and a missing target", {"total", good, missing}, 2, 1, notFound},
        {"no rows and a missing target", {"absent", good, missing}, 2, 0, notFound},
        {"rows and a workbook that would not open", {"total", good, broken}, 2, 1, "veskaro-grep: " + broken + ": "},
        {"rows from a workbook searched in part", {"--sheet-names", "sheet1", partly}, 2, 1, "veskaro-grep: " + partly + ": "},
    };
    for (const Case& c : cases) {
        const Outcome o = grep(c.args);
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(lines(o.out), c.rows) << c.what << ": " << o.out;
        EXPECT_EQ(o.err.rfind(c.errStart, 0), 0u) << c.what << ": " << o.err;
        EXPECT_EQ(lines(o.err), c.errStart.empty() ? 0 : 1) << c.what << ": " << o.err;
    }
}

// After "--" a word that begins with '-' is a keyword or a target, not an option.
TEST(GrepCliOptions, DoubleDashEndsTheOptions) {
    TempDir dir;
    XlsxFixture f;
    f.sheet("S").text("A1", "-x marks the spot");
    ASSERT_TRUE(f.save(dir.file("-l.xlsx")));
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    const Outcome o = grep({"--where", "--", "-x", "-l.xlsx"});
    fs::current_path(cwd);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.rfind("-l.xlsx\tS \t", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("\tA1:-x marks the spot\n"), std::string::npos) << o.out;
}

// -l names each workbook with a row once, in the order of the rows; --full-path puts
// the whole path in the first field in place of the book and folder columns.
TEST(GrepCliOptions, FilesWithMatchesAndFullPath) {
    TempDir dir;
    XlsxFixture two;
    two.sheet("Total A").text("A1", "x").sheet("Total B").text("A1", "x");
    ASSERT_TRUE(two.save(dir.file("books/a/two sheets.xlsx")));
    XlsxFixture one;
    one.sheet("Total").text("A1", "x");
    ASSERT_TRUE(one.save(dir.file("books/b/one\tsheet.xlsx")));
    XlsxFixture none;
    none.sheet("Other").text("A1", "x");
    ASSERT_TRUE(none.save(dir.file("books/c.xlsx")));
    const std::string books = dir.path().string() + "/books";
    const std::string twoPath = books + "/a/two sheets.xlsx";
    const std::string onePath = books + "/b/one\\tsheet.xlsx";  // escaped as every field
    const std::vector<std::string> search = {"-j", "2", "--sheet-names", "--no-text", "total", books};

    struct Case {
        std::vector<std::string> options;
        std::string out;
    };
    const std::string paths = twoPath + "\n" + onePath + "\n";
    const Case cases[] = {
        {{"-l"}, paths},
        {{"--files-with-matches"}, paths},
        // Rows, so neither changes what -l gives.
        {{"-l", "--where", "--full-path"}, paths},
        {{"-l", "--json"}, "{\"path\":\"" + twoPath + "\"}\n{\"path\":\"" + books + "/b/one\\tsheet.xlsx\"}\n"},
        {{"--full-path"}, twoPath + "\tTotal A \n" + twoPath + "\tTotal B \n" + onePath + "\tTotal \n"},
        {{"--full-path", "--where"},
         twoPath + "\tTotal A \tsheet:\n" + twoPath + "\tTotal B \tsheet:\n" + onePath + "\tTotal \tsheet:\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), search.begin(), search.end());
        const Outcome o = grep(args);
        const std::string name = c.options.size() > 1 ? c.options[0] + " " + c.options[1] : c.options[0];
        EXPECT_EQ(o.status, 0) << name << ": " << o.err;
        if (c.options[0] != "--full-path") {
            EXPECT_EQ(o.out, c.out) << name;
            continue;
        }
        // Path, sheet, then the size and time, which vary, then the hit words.
        std::string shown;
        std::stringstream out(o.out);
        for (std::string line; std::getline(out, line);) {
            std::vector<std::string> fields;
            std::stringstream row(line);
            for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
            ASSERT_GE(fields.size(), 5u) << line;
            EXPECT_EQ(fields[4], "sheet[total] ") << line;
            fields.erase(fields.begin() + 2, fields.begin() + 5);
            for (std::size_t i = 0; i < fields.size(); ++i) shown += (i ? "\t" : "") + fields[i];
            shown += '\n';
        }
        EXPECT_EQ(shown, c.out) << name;
    }
}

// In JSON the whole path is one more key, after the others, and only when asked for;
// a path that is not UTF-8 is given as its bytes, as "book" and "folder" are.
TEST(GrepCliOptions, FullPathInJson) {
    TempDir dir;
    XlsxFixture f;
    f.sheet("S").text("A1", "total");
    const std::string latin1 = dir.file("caf\xe9.xlsx").string();
    ASSERT_TRUE(f.save(dir.file("plain.xlsx")));
    ASSERT_TRUE(f.save(latin1));
    const auto base64 = [](const std::string& bytes) {
        static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
            std::uint32_t v = 0;
            for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
            for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
        }
        return out;
    };
    struct Case {
        std::string target;
        std::string pathValue;
    };
    const Case cases[] = {
        {dir.file("plain.xlsx").string(), "\"" + dir.file("plain.xlsx").string() + "\""},
        {latin1, "{\"bytes\":\"" + base64(latin1) + "\"}"},
    };
    for (const Case& c : cases) {
        const Outcome plain = grep({"--json", "total", c.target});
        EXPECT_EQ(plain.out.find("\"path\""), std::string::npos) << plain.out;
        const Outcome full = grep({"--json", "--full-path", "total", c.target});
        EXPECT_EQ(full.status, 0) << full.err;
        ASSERT_EQ(lines(full.out), 1) << full.out;
        // The line as before, the new key at its end.
        EXPECT_EQ(full.out, plain.out.substr(0, plain.out.size() - 2) + ",\"path\":" + c.pathValue + "}\n");
    }
}

// The manual page describes every option --help lists, as the package check asks.
TEST(GrepCliDocuments, ManualPageNamesEveryOptionOfHelp) {
    const std::string page = slurp(veskaro::testpaths::SourceDir() + "/packaging/man/veskaro-grep.1.in");
    ASSERT_FALSE(page.empty());
    const Outcome help = grep({"--help"});
    ASSERT_EQ(help.status, 0);
    const std::regex option(R"((^|[ ,])(--?[a-z][a-z-]*))");
    std::set<std::string> options;
    for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it) {
        std::string roff;
        for (const char c : (*it)[2].str()) roff += c == '-' ? "\\-" : std::string(1, c);
        EXPECT_NE(page.find(roff), std::string::npos) << (*it)[2];
        options.insert((*it)[2]);
    }
    // Both forms were read from the help.
    EXPECT_TRUE(options.contains("-j") && options.contains("--jobs")) << help.out;
}
