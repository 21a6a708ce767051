// SPDX-License-Identifier: MIT

// Characters that code page 932 cannot hold are written as "?", as the file format requires; the
// run still writes the file, then says how many there are and where the first one is, before
// the viewer opens. Among 10,000 events nobody finds them by eye.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generation/generation_run.h"
#include "platform/unicode.h"
#include "support/printing.h"
#include "support/run_fixture.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace mogurappa {
namespace {

using test_support::kUnexpected;
using test_support::ReadBytes;
using test_support::ShownMessage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::u16string Lost(int count, int line, std::u16string_view first) {
  return u"「?」にした文字が " + Utf8ToUtf16(std::to_string(count)) + u" 個あります（最初は " +
         Utf8ToUtf16(std::to_string(line)) + u" 行目の「" + std::u16string(first) + u"」）。";
}

struct LostCase {
  const char* name;
  std::u16string event_template;
  std::u16string csv;  // saved as UTF-8 with the mark, or as code page 932 bytes below
  std::string cp932_csv;
  std::u16string notice;  // empty: none
};

class LostCharacters : public test_support::RunFixture,
                       public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostCharacters, AreCountedInTheWholeFileAndTheFirstIsNamed) {
  const LostCase& c = GetParam();
  const GenerationOutcome outcome =
      Run(Input(u"1", c.event_template,
                Csv(c.cp932_csv.empty() ? "\xEF\xBB\xBF" + Utf16ToUtf8(c.csv) : c.cp932_csv)));
  ASSERT_EQ(outcome.kind, GenerationOutcome::Kind::kWritten);
  if (c.notice.empty()) {
    EXPECT_THAT(messages_.shown, IsEmpty());
  } else {
    EXPECT_THAT(messages_.shown, ElementsAre(ShownMessage{MessageKind::kNotice, c.notice}));
  }
  EXPECT_EQ(outcome.message, c.notice);
  EXPECT_THAT(viewer_.opened, ElementsAre(Output()));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, LostCharacters,
    ::testing::Values(
        // A character of the template is lost once in every event.
        LostCase{"InTheTemplate", u"森鷗外=#1#", u"a\r\nb\r\n\r\nc\r\n", "", Lost(3, 1, u"鷗")},
        // A field as often as the template takes it, and only on its own line.
        LostCase{"InAFieldTheTemplateTakesThrice", u"#1#/#1#/#1#=#2#",
                 u"a,1\r\nb,2\r\n\U00020BB7,3\r\n", "", Lost(3, 3, u"\U00020BB7")},
        // The first in the event, whichever part of it holds it.
        LostCase{"AFieldBeforeALostCharacterOfTheTemplate", u"#1#鷗", u"\U00020BB7\r\n", "",
                 Lost(2, 1, u"\U00020BB7")},
        // In #1#2# the shared "#" goes to pass 1, so field 2 is never written.
        LostCase{"AFieldThatIsNeverWritten", u"#1#2#", u"a,鷗\r\n𠮷,b\r\n", "",
                 Lost(1, 2, u"\U00020BB7")},
        // A field with a "#" goes through the passes; its lost character still counts.
        LostCase{"AFieldInThePasses", u"x#1#y", u"#鷗#\r\n", "", Lost(1, 1, u"鷗")},
        // Bytes that are no character become U+FFFD, then "?".
        LostCase{"BytesThatAreNoCharacter", u"#1#", u"", "ok\r\n\x82\r\n\xfc\xfc\r\n",
                 Lost(3, 2, u"\uFFFD")},
        // A field that is converted but loses nothing does not name its line.
        LostCase{"AConvertedFieldLosesNothing", u"#1#", u"", "\xed\x40\r\n\x82\r\n",
                 Lost(1, 2, u"\uFFFD")},
        // A "?" of the input is not lost, nor are the look-alikes the code page has its own for.
        LostCase{"QuestionMarksOfTheInput", u"?#1#〜−", u"?\r\n", "", u""},
        LostCase{"CodePage932TextAlone", u"名前=#1#", u"髙橋①～\r\n", "", u""}),
    test_support::CaseName());

TEST_F(LostCharacters, AreNamedBeforeTheViewerOpens) {
  viewer_.failure = u"no editor";
  Run(Input(u"1", u"#1#", Csv("\xEF\xBB\xBF" + Utf16ToUtf8(u"鷗"))));
  EXPECT_THAT(
      messages_.shown,
      ElementsAre(ShownMessage{MessageKind::kNotice, Lost(1, 1, u"鷗")},
                  ShownMessage{MessageKind::kNotice, std::u16string(kUnexpected) + u"no editor"}));
}

// In UTF-8 the file holds what the code page 932 file holds: "?" where a character was lost.
TEST_F(LostCharacters, TheUtf8OutputHoldsTheSameQuestionMarks) {
  Run(Input(u"1", u"#1#=#2#①〜", Csv("\xEF\xBB\xBF" + Utf16ToUtf8(u"鷗外,髙\r\n"))),
      OutputEncoding::kUtf8);
  EXPECT_EQ(ReadBytes(Output()), Utf16ToUtf8(u"\r\nCE_0001 { \r\n?外=髙①～\r\n}\r\n\r\n\r\n"));
  EXPECT_THAT(messages_.shown, ElementsAre(ShownMessage{MessageKind::kNotice, Lost(1, 1, u"鷗")}));
}

}  // namespace
}  // namespace mogurappa
