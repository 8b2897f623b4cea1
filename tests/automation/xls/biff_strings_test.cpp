// Strings whose characters run on into CONTINUE records, where each record states
// the character size again.
#include <gtest/gtest.h>

#include "automation/xls/biff_strings.h"

namespace veskaro::automation::xls {
namespace {

using Bytes = std::vector<unsigned char>;

std::vector<BiffRecord> chain(const std::vector<Bytes>& payloads) {
    std::vector<BiffRecord> out;
    std::uint64_t offset = 0;
    for (const Bytes& p : payloads) {
        out.push_back(BiffRecord{0x003C, std::span(p), offset, {}});
        offset += 4 + p.size();
    }
    return out;
}

TEST(ContinuedChars, CharacterSizeChangesAtEachRecord) {
    struct Case {
        const char* what;
        std::vector<Bytes> payloads;
        std::uint32_t count;
        bool highByte;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"8-bit then 16-bit", {{'a', 'b'}, {0x01, 0x42, 0x30, 'c', 0x00}}, 4, false, "ab\xE3\x81\x82" "c"},
        {"16-bit then 8-bit", {{0x42, 0x30}, {0x00, 0xE9, 'x'}}, 3, true, "\xE3\x81\x82\xC3\xA9x"},
        {"Latin-1 above 0x7F", {{0xFC, 0xDF}}, 2, false, "\xC3\xBC\xC3\x9F"},
        {"surrogate pair across records", {{0x3D, 0xD8}, {0x01, 0x00, 0xDE}}, 2, true, "\xF0\x9F\x98\x80"},
        {"lone surrogate", {{0x00, 0xDC, 'a', 0x00}}, 2, true, "\xEF\xBF\xBD" "a"},
        {"empty record between", {{'a'}, {}, {0x00, 'b'}}, 2, false, "ab"},
        // Half a 16-bit character at a record's end is dropped, as writers never split one.
        {"half a character before the end", {{0x41, 0x00, 0x42}, {0x01, 0x43, 0x00}}, 2, true, "AC"},
    };
    for (const auto& c : cases) {
        const auto records = chain(c.payloads);
        ContinuedReader in(records);
        std::string out;
        ASSERT_TRUE(in.chars(c.count, c.highByte, out)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(ContinuedChars, MoreCharactersThanTheRecordsHoldFail) {
    const std::vector<Bytes> payloads = {{'a', 'b'}, {0x00, 'c'}};
    const auto records = chain(payloads);
    ContinuedReader in(records);
    std::string out;
    EXPECT_FALSE(in.chars(4, false, out));
}

TEST(ContinuedNumbers, ReadAcrossRecordsAndStopAtTheEnd) {
    const std::vector<Bytes> payloads = {{0x34, 0x12, 0x78}, {0x56, 0xAA}};
    const auto records = chain(payloads);
    ContinuedReader in(records);
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint8_t c = 0;
    ASSERT_TRUE(in.u16(a));
    ASSERT_TRUE(in.u16(b));
    ASSERT_TRUE(in.u8(c));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, 0x5678);
    EXPECT_EQ(c, 0xAA);
    EXPECT_TRUE(in.atEnd());
    EXPECT_FALSE(in.u8(c));
    EXPECT_FALSE(in.skip(1));
}

TEST(ByteStrings, DecodeInTheWorkbookCodePage) {
    const Bytes payload = {0x04, 0x00, 0x93, 0xFA, 0x96, 0x7B};  // 日本 in Shift_JIS
    const BiffRecord record{0x0204, std::span(payload), 0, {}};
    ContinuedReader in(std::span(&record, 1));
    std::string out;
    ASSERT_TRUE(readByteString(in, false, CodePage(932), out));
    EXPECT_EQ(out, "日本");
}

}  // namespace
}  // namespace veskaro::automation::xls
