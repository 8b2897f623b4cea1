#include <gtest/gtest.h>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "text/utf.h"
#include "text/width_fold.h"

using namespace veskaro::text;

TEST(WidthFold, FullAndHalfWidthFormsBecomeOne) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"ＡＢＣ ａｂｃ", "ABC abc"},          // width only: letter case is kept
        {"１２３", "123"},
        {"（株）", "(株)"},
        {"Total：１，２００円", "Total:1,200円"},
        {"ｶﾀｶﾅ", "カタカナ"},
        {"ｶﾞｷﾞ ﾊﾟ ｳﾞ", "ガギ パ ヴ"},        // voiced marks compose with their kana
        {"かﾞ", "が"},                      // with the full-width kana before them too
        {"ﾞ", "\u3099"},                   // a mark with nothing before it
        {"①ﾞ", "①\u3099"},                // ① is no width form: it keeps its own form
        {"ひらがな カタカナ", "ひらがな カタカナ"},  // hiragana and katakana stay apart
        {"①㈱ﬁ²㌔", "①㈱ﬁ²㌔"},
        {"a\u3000b", "a b"},               // the ideographic space is a wide space
        {"ﾊﾝｶｸ𠮷ｶﾅ", "ハンカク𠮷カナ"},
        {"\xFFＡ", "\xFF" "A"},            // ill-formed bytes are kept
        {"Ａ\xE3\x82", "A\xE3\x82"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WidthFold(c.text), c.folded) << c.text;
        EXPECT_EQ(WidthFold(WidthFold(c.text)), c.folded) << c.text << ", folded twice";
    }
}

TEST(WidthFold, TextWithoutWidthFormsIsHandedBackItself) {
    std::string scratch = "untouched";
    for (const std::string_view text : {"Invoice TOTAL 42", "請求書の合計 ①", "Straße"}) {
        EXPECT_EQ(WidthFolded(text, scratch).data(), text.data()) << text;
        EXPECT_EQ(scratch, "untouched");
    }
}

// Every code point, alone and between letters: a width form becomes what NFKC makes
// it, anything else stays itself.
TEST(WidthFold, EveryCodePoint) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::string text, expected, scratch;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const auto type = u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_DECOMPOSITION_TYPE);
        std::string own;
        AppendUtf8(own, cp);
        std::string folded = own;
        if (type == U_DT_WIDE || type == U_DT_NARROW) {
            folded.clear();
            nfkc->normalize(icu::UnicodeString(static_cast<UChar32>(cp)), status).toUTF8String(folded);
        }
        text = "x" + own + "y";
        expected = "x" + folded + "y";
        if (WidthFolded(text, scratch) != expected) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(cp);
            break;
        }
    }
}

TEST(WidthFold, AsciiPrefixAtEveryAlignment) {
    for (std::size_t at = 0; at < 20; ++at) {
        std::string text(20, 'a');
        text[at] = '\xC3';
        EXPECT_EQ(AsciiPrefix(text), at);
    }
    EXPECT_EQ(AsciiPrefix(std::string(19, 'a')), 19u);
}
