/*
 * Checks ParseIndexdOptions by its result alone: a parse either fills options or leaves it empty
 * and puts a message in error. The first test runs a table of argument lists. The second writes a
 * configuration file to the temporary folder, rewrites it between parses and passes its path
 * through --config. Refusals are compared with the whole message, so a changed wording fails here.
 */
#include "indexd/indexd_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace veskaro::indexd {
namespace {

// One text for three places where a password can turn up: a key=value string, the user part of a
// URI and the configuration file. Comparing the whole text also shows that the password is not
// echoed.
const char* const kPasswordRefused =
    "--database: the password belongs in ~/.pgpass, PGPASSFILE or the service's credentials, not in the "
    "connection string";

TEST(IndexdOptions, TakesTheLineAndRefusesWhatCannotWork) {
    // The second row names no --root and passes because of --init; the same line without --init is
    // refused.
    const struct {
        std::vector<std::string> args;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {{"--database", "dbname=x", "--root", "/srv/share/"}, nullptr},
        {{"--database=dbname=x", "--init"}, nullptr},
        {{"--database=dbname=x", "--root=/a", "--root=/b", "--interval=60", "--jobs=4", "--once"}, nullptr},
        {{"--root=/a"}, "--database is needed"},
        {{"--database=dbname=x"}, "name at least one --root"},
        {{"--database=dbname=x", "--root=relative"}, "--root needs an absolute folder"},
        {{"--database=dbname=x", "--root=/a", "--interval=0"}, "--interval needs seconds from 1 to 604800"},
        {{"--database=dbname=x", "--root=/a", "--jobs=x"}, "--jobs needs a number from 0 to 256"},
        {{"--database=dbname=x", "--root=/a", "--frobnicate"}, "unknown option --frobnicate"},
        {{"--database"}, "--database needs a connection string"},
        {{"--database=host=db password=secret dbname=x", "--root=/a"}, kPasswordRefused},
        {{"--database=postgresql://indexer:secret@db/team", "--root=/a"}, kPasswordRefused},
    };
    for (const auto& c : cases) {
        const Parsed p = ParseIndexdOptions(c.args);
        if (!c.error) {
            EXPECT_TRUE(p.options) << c.args[0] << ": " << p.error;
        } else {
            EXPECT_FALSE(p.options);
            EXPECT_EQ(p.error, c.error);
        }
    }
    // Both trailing slashes go, so the stored root does not depend on how the folder was typed.
    const Parsed p = ParseIndexdOptions({"--database", "dbname=x", "--root", "/srv/share//"});
    // Stops the test here on a refusal, as the next line dereferences options.
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->roots, std::vector<std::string>{"/srv/share"});
}

TEST(IndexdOptions, AConfigurationFileComesBeforeTheLine) {
    const std::string path = ::testing::TempDir() + "indexd.conf";
    {
        // The inner block closes the stream, so the text is on disk before the parser opens the
        // file.
        std::ofstream f(path);
        f << "# sample\n\ndatabase = host=db dbname=team\nroot = /srv/a\ninterval = 600\n";
    }
    Parsed p = ParseIndexdOptions({"--config", path, "--interval=30", "--root=/srv/b"});
    ASSERT_TRUE(p.options) << p.error;
    // The value holds '=' signs of its own: only the first one in the line parts key from value.
    EXPECT_EQ(p.options->database, "host=db dbname=team");
    // Roots add up, file first and line after, while the single interval is replaced: 600 from the
    // file gives way to 30.
    EXPECT_EQ(p.options->roots, (std::vector<std::string>{"/srv/a", "/srv/b"}));
    EXPECT_EQ(p.options->intervalSeconds, 30);
    {
        std::ofstream f(path);
        // This line does hold an '=', but "database host" before it is not accepted as a key.
        f << "database host=db\n";
    }
    p = ParseIndexdOptions({"--config=" + path});
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.error, path + ":1: not \"key = value\"");
    {
        std::ofstream f(path);
        f << "database = host=db dbname=team password=secret\nroot = /srv/a\n";
    }
    p = ParseIndexdOptions({"--config=" + path});
    EXPECT_FALSE(p.options);
    EXPECT_EQ(p.error, kPasswordRefused);
    p = ParseIndexdOptions({"--config=/nonexistent/indexd.conf"});
    EXPECT_EQ(p.error, "cannot read the configuration /nonexistent/indexd.conf");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace veskaro::indexd
