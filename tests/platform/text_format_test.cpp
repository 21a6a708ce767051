// SPDX-License-Identifier: MIT
#include "platform/text_format.h"

#include <gtest/gtest.h>

#include "support/printing.h"

namespace mogurappa {
namespace {

using Encoding = TextFormat::Encoding;

// Checks how a file's encoding and line-end rule are found from its bytes, by two routes that must
// agree: DetectTextFormat on the whole string and a TextFormatWatch fed in pieces. Each FormatCase
// row gives the bytes and both expected answers. The parameterised test runs a row through both
// routes; a second test asks one watch for its answer between feeds. Without a mark, the rows
// expect UTF-8 only for valid bytes holding a character of three or more bytes, and code page 932
// otherwise.
struct FormatCase {
  const char* name;
  std::string bytes;
  Encoding encoding;
  bool lf_lines;
};

class TextFormatOfFile : public ::testing::TestWithParam<FormatCase> {};

// The same answer whatever pieces the bytes come in: a character or a CR LF may lie across two
// blocks of the reader.
TEST_P(TextFormatOfFile, FollowsTheWholeFile) {
  const FormatCase& c = GetParam();
  const TextFormat whole = DetectTextFormat(c.bytes);
  EXPECT_EQ(whole.encoding, c.encoding);
  EXPECT_EQ(whole.lf_lines, c.lf_lines);
  EXPECT_EQ(whole.mark, c.bytes.starts_with(kUtf8Mark));
  // Both ends are included, so one piece is empty at the first and the last cut. For the five
  // bytes E3 81 82 0D 0A, cuts 1 and 2 split the character and cut 4 parts the CR from its LF.
  for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
    TextFormatWatch watch;
    watch.Feed(std::string_view(c.bytes).substr(0, cut));
    watch.Feed(std::string_view(c.bytes).substr(cut));
    watch.Finish();
    EXPECT_EQ(watch.Format(whole.mark), whole) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, TextFormatOfFile,
    ::testing::Values(
        FormatCase{"EmptyFile", "", Encoding::kCp932, true},
        FormatCase{"AsciiWithCrLf", "a,b\r\nc,d\r\n", Encoding::kCp932, false},
        FormatCase{"AsciiWithLf", "a,b\nc,d\n", Encoding::kCp932, true},
        FormatCase{"OneCrAnywhereKeepsTheCrRule", "a\nb\nc\r", Encoding::kCp932, false},
        FormatCase{"LoneCrLines", "a\rb\r", Encoding::kCp932, false},
        FormatCase{"KanjiInUtf8", "\xE6\x9D\xB1\xE4\xBA\xAC\n", Encoding::kUtf8, true},
        FormatCase{"KanaInUtf8WithCrLf", "\xE3\x81\x82\r\n", Encoding::kUtf8, false},
        FormatCase{"FourByteCharacter", "\xF0\xA0\xAE\xB7", Encoding::kUtf8, true},
        FormatCase{"KanjiInCodePage932", "\x93\x8c\x8b\x9e\r\n", Encoding::kCp932, false},
        // Valid UTF-8, but with characters of two bytes only, like ASCII and half-width kana in
        // code page 932 can be.
        FormatCase{"TwoByteCharactersAlone", "Caf\xC3\xA9\n", Encoding::kCp932, true},
        FormatCase{"HalfWidthKanaInCodePage932", "\xB1\xB2\xB3\n", Encoding::kCp932, true},
        FormatCase{"Utf8ThenOneByteOfCodePage932", "\xE6\x9D\xB1\n\x93\x8c\n", Encoding::kCp932,
                   true},
        FormatCase{"OverlongForm", "\xE6\x9D\xB1\xC0\xAF", Encoding::kCp932, true},
        FormatCase{"OverlongThreeBytes", "\xE6\x9D\xB1\xE0\x80\xAF", Encoding::kCp932, true},
        FormatCase{"Surrogate", "\xE6\x9D\xB1\xED\xA0\x80", Encoding::kCp932, true},
        FormatCase{"BeyondTheLastCodePoint", "\xE6\x9D\xB1\xF4\x90\x80\x80", Encoding::kCp932,
                   true},
        FormatCase{"CharacterCutOffAtTheEnd", "\xE6\x9D\xB1\xE6\x9D", Encoding::kCp932, true},
        FormatCase{"ContinuationByteAlone", "\xE6\x9D\xB1\x80", Encoding::kCp932, true},
        // The mark decides, even for bytes that are no UTF-8.
        FormatCase{"MarkAndAscii",
                   "\xEF\xBB\xBF"
                   "abc\n",
                   Encoding::kUtf8, true},
        FormatCase{"MarkAndInvalidBytes", "\xEF\xBB\xBF\xFF\r\n", Encoding::kUtf8, false}),
    test_support::CaseName());

TEST(TextFormatWatch, AnswersForTheBytesSeenSoFar) {
  TextFormatWatch watch;
  watch.Feed("abc\n");
  EXPECT_EQ(watch.Format(false).encoding, Encoding::kCp932);
  EXPECT_TRUE(watch.Format(false).lf_lines);
  // Two bytes of a three-byte character: unfinished is not yet invalid while more may come.
  // Finish() is not called in this test, so the next feed can complete the character.
  watch.Feed("\xE6\x9D");
  EXPECT_TRUE(watch.valid_utf8());
  watch.Feed("\xB1\n");
  EXPECT_EQ(watch.Format(false).encoding, Encoding::kUtf8);
  // One CR outweighs the two lines already ended by LF.
  watch.Feed("\r");
  EXPECT_FALSE(watch.Format(false).lf_lines);
  // 0x93 can only continue a UTF-8 character, and none is open here, so the text stops being valid
  // UTF-8 despite the good character before it.
  watch.Feed("\x93\x8c");
  EXPECT_EQ(watch.Format(false).encoding, Encoding::kCp932);
  // Nothing later makes it UTF-8 again.
  watch.Feed("\xE6\x9D\xB1");
  EXPECT_FALSE(watch.valid_utf8());
}

}  // namespace
}  // namespace mogurappa
