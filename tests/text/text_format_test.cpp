// SPDX-License-Identifier: MIT
#include "text/text_format.h"

#include <gtest/gtest.h>

#include "support/printing.h"

namespace mogurappa {
namespace {

using Encoding = TextFormat::Encoding;

// One file's bytes and the encoding they must give. The table doesn't list whether a mark is
// expected, because the test takes that from MarkAtStart.
struct FormatCase {
  const char* name;
  // A plain literal ends at its first NUL here, so the UTF-16 cases with zero bytes pass their
  // length, such as 8 for a mark and three code units.
  std::string bytes;
  Encoding encoding;
};

class TextFormatOfFile : public ::testing::TestWithParam<FormatCase> {};

// The same answer whatever pieces the bytes come in: a character or a CR LF may lie across two
// blocks of the reader.
TEST_P(TextFormatOfFile, FollowsTheWholeFile) {
  const FormatCase& c = GetParam();
  // Checked against the table first, then used as the answer that each split must repeat.
  const TextFormat whole = DetectTextFormat(c.bytes);
  EXPECT_EQ(whole.encoding, c.encoding);
  EXPECT_EQ(whole.mark, MarkAtStart(c.bytes).has_value());
  // Both ends count: cut 0 and cut size() feed an empty piece first or last. KanjiInUtf8 has 7
  // bytes, so it runs 8 times, and cut 1 parts E6 from 9D B1.
  for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
    TextFormatWatch watch;
    watch.Feed(std::string_view(c.bytes).substr(0, cut));
    watch.Feed(std::string_view(c.bytes).substr(cut));
    // A character still open counts as valid until the watch hears that no more bytes come;
    // CharacterCutOffAtTheEnd relies on this step to become code page 932.
    watch.Finish();
    // The mark is looked up in the uncut bytes, since a cut may fall inside it.
    EXPECT_EQ(watch.Format(MarkAtStart(c.bytes)), whole) << "cut at " << cut;
  }
}

// The malformed cases begin with a valid kanji, E6 9D B1. Without it, the expected code page 932
// could come merely from finding no UTF-8 character, as in AsciiAlone.
INSTANTIATE_TEST_SUITE_P(
    Files, TextFormatOfFile,
    ::testing::Values(
        FormatCase{"EmptyFile", "", Encoding::kCp932},
        FormatCase{"AsciiAlone", "a,b\r\nc,d\n", Encoding::kCp932},
        FormatCase{"KanjiInUtf8", "\xE6\x9D\xB1\xE4\xBA\xAC\n", Encoding::kUtf8},
        FormatCase{"FourByteCharacter", "\xF0\xA0\xAE\xB7", Encoding::kUtf8},
        FormatCase{"KanjiInCodePage932", "\x93\x8c\x8b\x9e\r\n", Encoding::kCp932},
        // Characters of two bytes alone, as the Latin letters and the signs × ° ± are.
        FormatCase{"TwoByteCharactersAlone", "Caf\xC3\xA9\n", Encoding::kUtf8},
        FormatCase{"SignsOfTwoBytes",
                   "HP\xC3\x97"
                   "2,10\xC2\xB0\n",
                   Encoding::kUtf8},
        FormatCase{"HalfWidthKanaInCodePage932", "\xB1\xB2\xB3\n", Encoding::kCp932},
        FormatCase{"Utf8ThenOneByteOfCodePage932", "\xE6\x9D\xB1\n\x93\x8c\n", Encoding::kCp932},
        FormatCase{"OverlongForm", "\xE6\x9D\xB1\xC0\xAF", Encoding::kCp932},
        FormatCase{"OverlongThreeBytes", "\xE6\x9D\xB1\xE0\x80\xAF", Encoding::kCp932},
        FormatCase{"Surrogate", "\xE6\x9D\xB1\xED\xA0\x80", Encoding::kCp932},
        FormatCase{"BeyondTheLastCodePoint", "\xE6\x9D\xB1\xF4\x90\x80\x80", Encoding::kCp932},
        FormatCase{"CharacterCutOffAtTheEnd", "\xE6\x9D\xB1\xE6\x9D", Encoding::kCp932},
        FormatCase{"ContinuationByteAlone", "\xE6\x9D\xB1\x80", Encoding::kCp932},
        // The mark decides, even for bytes that are no UTF-8.
        FormatCase{"MarkAndAscii",
                   "\xEF\xBB\xBF"
                   "abc\n",
                   Encoding::kUtf8},
        FormatCase{"MarkAndInvalidBytes", "\xEF\xBB\xBF\xFF\r\n", Encoding::kUtf8},
        FormatCase{"Utf16LittleEndian",
                   std::string("\xFF\xFE"
                               "a\0\r\0\n\0",
                               8),
                   Encoding::kUtf16Le},
        FormatCase{"Utf16BigEndian", std::string("\xFE\xFF\0a", 4), Encoding::kUtf16Be},
        FormatCase{"Utf16MarkAlone", "\xFF\xFE", Encoding::kUtf16Le}),
    test_support::CaseName());

// Format is asked between feeds and without Finish, so each answer covers a prefix of the bytes.
TEST(TextFormatWatch, AnswersForTheBytesSeenSoFar) {
  TextFormatWatch watch;
  watch.Feed("abc\n");
  EXPECT_EQ(watch.Format(std::nullopt).encoding, Encoding::kCp932);
  // Two of the three bytes of a kanji: unfinished, but not yet invalid.
  watch.Feed("\xE6\x9D");
  EXPECT_TRUE(watch.valid_utf8());
  watch.Feed("\xB1\n");
  EXPECT_EQ(watch.Format(std::nullopt).encoding, Encoding::kUtf8);
  // 0x93 is a continuation byte with no lead byte before it, which UTF-8 forbids.
  watch.Feed("\x93\x8c");
  EXPECT_EQ(watch.Format(std::nullopt).encoding, Encoding::kCp932);
  // Nothing later makes it UTF-8 again.
  watch.Feed("\xE6\x9D\xB1");
  EXPECT_FALSE(watch.valid_utf8());
}

}  // namespace
}  // namespace mogurappa
