/*
 * Translates file paths between a server's folders and a client's with RootMap, and tells
 * connection strings that carry a password from those that do not. A setting goes through Parse,
 * and the resulting map answers in both directions: each path that maps to the server must also
 * come back as the client path it started from.
 */
#include "team/root_map.h"

#include <gtest/gtest.h>

#include "team/pg_db.h"

namespace veskaro::team {
namespace {

// A setting holds server=client pairs, parted by a semicolon or a line break. Blanks around a
// folder and a slash at its end do not count.
struct MapCase {
    const char* setting;
    const char* client;
    const char* server;  // nullptr: not under any of the server's folders
};

TEST(RootMap, MapsByTheLongestFolderAndOnlyWholeNames) {
    // Where two client folders fit, the longer one decides: /mnt/a/b/x.xls lies under both /mnt/a
    // and /mnt/a/b, so the rest, /x.xls, is put after /srv/b.
    const MapCase cases[] = {
        {"/srv/share=/mnt/share", "/mnt/share/a/b.xlsx", "/srv/share/a/b.xlsx"},
        {"/srv/share=/mnt/share", "/mnt/share", "/srv/share"},
        {"/srv/share=/mnt/share", "/mnt/shared/b.xlsx", nullptr},  // a name that only begins alike
        {"/srv/share=/mnt/share", "/home/u/b.xlsx", nullptr},
        {" /srv/a/ = /mnt/a/ ;/srv/a/deep=/media/deep", "/media/deep/x.xls", "/srv/a/deep/x.xls"},
        {"/srv/a=/mnt/a\n/srv/b=/mnt/a/b", "/mnt/a/b/x.xls", "/srv/b/x.xls"},  // the inner pair wins
        {"/srv/a=/mnt/a\n/srv/b=/mnt/a/b", "/mnt/a/c/x.xls", "/srv/a/c/x.xls"},
        {"/=/mnt/root", "/mnt/root/x.xls", "/x.xls"},
        {"/srv/share=/", "/", "/srv/share/"},  // the root folder is never an empty path
        {"/srv/share=/", "/a.xls", "/srv/share/a.xls"},
    };
    for (const MapCase& c : cases) {
        const RootMap map = RootMap::Parse(c.setting);
        const auto server = map.toServer(c.client);
        if (!c.server) {
            EXPECT_FALSE(server) << c.setting << " " << c.client;
            continue;
        }
        ASSERT_TRUE(server) << c.setting << " " << c.client;
        EXPECT_EQ(*server, c.server) << c.setting;
        // The way back must be exact. For the pair /srv/share=/ the slash kept at the end of
        // "/srv/share/" is what comes back as "/".
        EXPECT_EQ(map.toClient(*server), c.client) << c.setting;
    }
}

TEST(RootMap, WithoutPairsPathsAreTheSameOnBothSides) {
    // An empty setting means identity, unlike a map with pairs, which gives nothing for a path
    // outside them.
    const RootMap map = RootMap::Parse("");
    EXPECT_EQ(map.toServer("/data/x.xlsx"), "/data/x.xlsx");
    EXPECT_EQ(map.toClient("/data/x.xlsx"), "/data/x.xlsx");
}

TEST(RootMap, RefusesWhatIsNotTwoAbsoluteFolders) {
    std::vector<std::string> refused;
    // Only the first of the five pieces is good; the others have a relative folder, no equals
    // sign, an empty client side and an empty server side. A bad piece does not void its
    // neighbours, and refused pieces are reported as written and in order.
    const RootMap map = RootMap::Parse("/srv/a=/mnt/a;relative=/mnt/b;/srv/c;/srv/d=;=/mnt/e", &refused);
    EXPECT_EQ(map.pairs().size(), 1u);
    EXPECT_EQ(refused, (std::vector<std::string>{"relative=/mnt/b", "/srv/c", "/srv/d=", "=/mnt/e"}));
}

TEST(ConnInfo, APasswordInTheStringOrUrlIsFound) {
    EXPECT_TRUE(ConnInfoHasPassword("host=db user=u password=secret dbname=x"));
    EXPECT_TRUE(ConnInfoHasPassword("postgresql://u:secret@db/x"));
    EXPECT_TRUE(ConnInfoHasPassword("postgresql://u@db/x?password=secret"));
    EXPECT_FALSE(ConnInfoHasPassword("host=db user=u dbname=x"));
    // The colon before the port must not be taken for the one between user and password.
    EXPECT_FALSE(ConnInfoHasPassword("postgresql://u@db:5433/x?connect_timeout=5"));
    EXPECT_FALSE(ConnInfoHasPassword("host='unterminated"));  // libpq says why when connecting
}

}  // namespace
}  // namespace veskaro::team
