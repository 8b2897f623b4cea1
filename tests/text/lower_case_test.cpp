#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include "text/lower_case.h"
#include "text/utf.h"

using namespace veskaro::text;

TEST(LowerCase, EachCodePointByItsSimpleMapping) {
    struct Case {
        const char* text;
        const char* lowered;
    };
    const Case cases[] = {
        {"Grand TOTAL 42", "grand total 42"},
        {"ΟΔΟΣ ΟΔΟΣΑ", "οδοσ οδοσα"},  // no final sigma: each Σ is σ, wherever it stands
        {"οδος", "οδος"},              // a final sigma typed as such stays one
        {"İstanbul İSTANBUL", "istanbul istanbul"},  // İ is a plain i, one byte shorter
        {"KIRMIZI ı", "kirmizi ı"},    // I is i in every locale; ı has no lower case of its own
        {"STRASSE Straße STRAẞE", "strasse straße straße"},
        {"ȺȾ", "ⱥⱦ"},                  // grows from two bytes to three each
        {"ＡＢＣ Ǆ", "ａｂｃ ǆ"},
        {"請求書 𐐀", "請求書 𐐨"},      // four-byte letters too
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Lower(c.text), c.lowered) << c.text;
}

TEST(LowerCase, IllFormedBytesPassUnchanged) {
    const std::pair<std::string, std::string> cases[] = {
        {"A\x80Z", "a\x80z"},                 // a lone continuation byte
        {"AB\xC3", "ab\xC3"},                 // cut at the end
        {"\xE2\x82Z", "\xE2\x82z"},           // cut in the middle
        {"\xED\xA0\x80Ä", "\xED\xA0\x80ä"},   // a surrogate's form
        {"\xFF\xFEÉ", "\xFF\xFEé"},
    };
    for (const auto& [text, lowered] : cases) EXPECT_EQ(Lower(text), lowered);
}

// The ASCII words path hands over to the code point path wherever a word holds a
// byte past ASCII: every code point, put at every place in a word, must come out
// as u_tolower makes it, with the ASCII around it lowered too.
TEST(LowerCase, EveryCodePointAtEveryPlaceInAWord) {
    std::string text, out;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::size_t shift = cp % 9;
        text.assign(shift, 'Q');
        AppendUtf8(text, cp);
        text += "XY";
        std::string expected(shift, 'q');
        AppendUtf8(expected, static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))));
        expected += "xy";
        LowerInto(text, out);
        if (out != expected) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(cp) << " after " << shift;
            break;
        }
    }
}

TEST(LowerCase, FastPathAgreesWithThePlainOne) {
    std::string all;
    for (int c = 0; c < 128; ++c) all += static_cast<char>(c);
    const std::string cases[] = {
        all, "ABCDEFGHIJKLMNOPÉ", "ABCDEFGHİJKLMNOP", "ΣΟΦΙΑ ABCDEFGHIJKL", "ABCDEFG\xC3", "12345678ABCDEFGH",
    };
    for (const auto& text : cases) {
        std::string plain;
        AppendLowerEachCodePoint(text, plain);
        for (std::size_t shift = 0; shift < 8; ++shift) {
            const std::string padded = std::string(shift, 'Q') + text;
            EXPECT_EQ(Lower(padded), std::string(shift, 'q') + plain) << text << " shifted by " << shift;
        }
    }
}
