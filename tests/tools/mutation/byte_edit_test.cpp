#include "mutation/byte_edit.h"

#include <gtest/gtest.h>

namespace mutation {
namespace {

TEST(ByteEdit, AppliesEditsAtTheOriginalsOffsets) {
    // The later edit would land elsewhere if the earlier one were applied first.
    const Bytes out = applyEdits("abcdefgh", {{1, 2, "XYZW"}, {5, 1, ""}, {8, 0, "!"}});
    EXPECT_EQ(out, "aXYZWdegh!");
}

TEST(ByteEdit, TouchesOnlyWhatItChangesOrSplits) {
    const Range kw{10, 14};
    struct Case {
        Edit edit;
        bool touched;
    } cases[] = {
        {{9, 1, "x"}, false},   // the byte before
        {{14, 1, "x"}, false},  // the byte after
        {{13, 1, "x"}, true},   // its last byte
        {{0, 20, ""}, true},    // deleted with its surroundings
        {{12, 0, "xx"}, true},  // split by an insertion
        {{10, 0, "xx"}, false}, // an insertion in front shifts it whole
        {{14, 0, "xx"}, false}, // one behind leaves it
        {{11, 100, ""}, true},  // a truncation inside
        {{14, 100, ""}, false}, // one after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(touches({c.edit}, kw), c.touched) << c.edit.at << "+" << c.edit.removed << " ins " << c.edit.inserted.size();
}

}  // namespace
}  // namespace mutation
