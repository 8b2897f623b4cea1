// What the indexer writes must be text PostgreSQL takes, and must still hold every
// piece of a keyword the text held: what cannot be stored becomes a line break.
#include <gtest/gtest.h>

#include "team/pg_db.h"
#include "team/share_indexer.h"

namespace veskaro::team {
namespace {

TEST(StorableText, KeepsValidUtf8AndBreaksTheRest) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {"請求書 𠮷", "請求書 𠮷"},
        {std::string("a\0b", 3), "a\nb"},
        {"a\xFF" "b", "a\nb"},
        {"\xE8\xAB", "\n\n"},                    // a cut-off character
        {"\xC0\xAF", "\n\n"},                    // overlong '/'
        {"\xED\xA0\x80x", "\n\n\nx"},            // a surrogate
        {"ok\xF4\x90\x80\x80", "ok\n\n\n\n"},    // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(StorableText(c.in), c.out) << c.in;
}

TEST(CopyText, EscapesWhatCopyReadsAsStructure) {
    std::string out;
    AppendCopyText(out, "a\tb\nc\\d\re");
    EXPECT_EQ(out, "a\\tb\\nc\\\\d\\re");
}

}  // namespace
}  // namespace veskaro::team
