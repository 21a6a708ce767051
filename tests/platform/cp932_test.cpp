#include "platform/cp932.h"

#include <gtest/gtest.h>
#include "support/printing.h"

namespace mogurappa {
namespace {

using testing::PrintTo;

struct RoundTrip {
  const char* name;
  std::u16string text;
  std::string bytes;
};

class Cp932RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Cp932RoundTrip, EncodesToTheWindowsBytesAndDecodesBack) {
  EXPECT_EQ(EncodeCp932(GetParam().text), GetParam().bytes);
  EXPECT_EQ(DecodeCp932(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932RoundTrip,
    ::testing::Values(
        RoundTrip{"Ascii", u"CE_9000 { ", "CE_9000 { "},
        RoundTrip{"Hiragana", u"もぐらっぱ", "\x82\xe0\x82\xae\x82\xe7\x82\xc1\x82\xcf"},
        RoundTrip{"FullwidthTilde", u"～", "\x81\x60"},
        RoundTrip{"FullwidthMinus", u"－", "\x81\x7c"},
        RoundTrip{"CircledOne", u"①", "\x87\x40"},
        RoundTrip{"IbmExtensionKanji", u"髙", "\xfb\xfc"},
        RoundTrip{"HalfwidthKatakana", u"ｱ", "\xb1"},
        RoundTrip{"Backslash", u"\\", "\x5c"},
        RoundTrip{"FullwidthSpace", u"　", "\x81\x40"},
        RoundTrip{"ControlCharacters", u"\t\r\n", "\t\r\n"},
        RoundTrip{"Empty", u"", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932Encode, CharactersTheCodePageCannotHoldBecomeQuestionMarks) {
  EXPECT_EQ(EncodeCp932(u"a\u00e9b"), "a?b");
  // A character outside the BMP is one character, so one mark.
  EXPECT_EQ(EncodeCp932(u"x\U0001F600y"), "x?y");
  // A lone surrogate is not a character at all.
  EXPECT_EQ(EncodeCp932(std::u16string(u"a") + char16_t{0xD800} + u"b"), "a?b");
  EXPECT_EQ(EncodeCp932(std::u16string(u"a") + char16_t{0xDC00}), "a?");
}

TEST(Cp932Decode, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"a\xff" "b", u"a\uFFFDb"},
      // A lead byte whose second byte cannot follow it: the second byte stands on its own.
      {"\x82\x0d" "A", u"\uFFFD\rA"},
      // A lone lead byte at the very end.
      {"ab\x82", u"ab\uFFFD"},
      {"\x82", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeCp932(c.bytes), c.text) << "bytes of length " << c.bytes.size();
  }
}

}  // namespace
}  // namespace mogurappa
