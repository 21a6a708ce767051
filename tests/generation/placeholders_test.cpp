// SPDX-License-Identifier: MIT
#include "generation/placeholders.h"

#include <gtest/gtest.h>

#include "support/printing.h"

namespace mogurappa {
namespace {

// Runs tables of templates through CountPlaceholders and ExpandEvent, then checks
// HoldsFullWidthPlaceholder and EventHeading directly. The two tables are linked: expansion takes
// its pass count from CountPlaceholders, so a counting error also shows up in the expansion cases.
// Expected events are put together from EventHeading and the row's body, while the last two tests
// spell out the heading and a whole event as literals.
struct CountCase {
  const char* name;
  std::u16string event_template;
  // The largest k for which #1# to #k# all occur, in whatever order. Neighbours may share a "#",
  // so "#1#2#" counts 2.
  int count;
};

class CountPlaceholdersTable : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountPlaceholdersTable, CountsTheUnbrokenRunFromOne) {
  EXPECT_EQ(CountPlaceholders(GetParam().event_template), GetParam().count);
}

// Runs downwards, so that a count relying on ascending order would fail. The space keeps
// neighbours from sharing a "#".
std::u16string AllPlaceholders(int last) {
  std::u16string text;
  for (int k = last; k >= 1; --k) text += Placeholder(k) + u" ";
  return text;
}

// One case a line, as a table reads.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Templates, CountPlaceholdersTable,
    ::testing::Values(
        CountCase{"Empty", u"", 0},
        CountCase{"NoPlaceholder", u"A=1", 0},
        CountCase{"LowestIsTwo", u"#2# #3#", 0},
        CountCase{"GapStopsTheCount", u"#1# #2# #4#", 2},
        CountCase{"SharedHash", u"#1#2#", 2},
        CountCase{"RepeatedOne", u"#1##1# #1# #2#", 2},
        CountCase{"OrderDoesNotMatter", u"#3# #2# #1#", 3},
        CountCase{"LeadingZeroIsText", u"#01#", 0},
        CountCase{"SpacesAreText", u"# 1# #1 #", 0},
        CountCase{"FullwidthHashIsText", u"＃１＃", 0},
        CountCase{"FullwidthDigitIsText", u"#１#", 0},
        CountCase{"TenIsNotOne", u"#10#", 0},
        CountCase{"AllNinetyNine", AllPlaceholders(99) + u"#100#", 99}),
    test_support::CaseName());
// clang-format on

struct ExpandCase {
  const char* name;
  std::u16string event_template;
  int number;
  // fields[k - 1] replaces #k#, so there must be as many fields as the template's count.
  std::vector<std::u16string> fields;
  std::u16string body;  // the event text between the opening line and "}"
};

class ExpandEventTable : public ::testing::TestWithParam<ExpandCase> {};

// Pass k works on the text that pass k - 1 left, not on the template. With "#1#2#2#" and the
// fields "#" and "z", pass 1 gives "#2#2#" and pass 2 turns that into "z2#".
TEST_P(ExpandEventTable, ReplacesPassByPass) {
  const ExpandCase& c = GetParam();
  const int count = CountPlaceholders(c.event_template);
  // A row whose fields don't match its template stops here, before ExpandEvent is given a count
  // that disagrees with the fields.
  ASSERT_EQ(static_cast<std::size_t>(count), c.fields.size());
  EXPECT_EQ(ExpandEvent(c.event_template, c.number, c.fields, count),
            EventHeading(c.number) + u"\r\n" + c.body + u"\r\n}\r\n\r\n");
}

// One case a line, as a table reads.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Templates, ExpandEventTable,
    ::testing::Values(
        ExpandCase{"WorkedExample", u"A=#1#\r\nB=#2#", 9000, {u"x", u"10"}, u"A=x\r\nB=10"},
        ExpandCase{"SharedHashIsUsedUpByPassOne", u"#1#2#", 1, {u"a", u"b"}, u"a2#"},
        ExpandCase{"EveryOccurrenceOfOne", u"#1#-#1#-#2#-#1#", 1, {u"p", u"q"}, u"p-p-q-p"},
        ExpandCase{"GapLeavesTheLaterPlaceholder", u"#1#,#2#,#4#", 1, {u"a", u"b"}, u"a,b,#4#"},
        ExpandCase{"TenIsNotMatchedByOne", u"#10#", 1, {}, u"#10#"},
        ExpandCase{"EmptyFieldRemovesIt", u"[#1#]", 1, {u""}, u"[]"},
        ExpandCase{"SpacesAreKept", u"[#1#]", 1, {u"  "}, u"[  ]"},
        ExpandCase{"FieldBringsInALaterPlaceholder", u"#1#/#2#", 1, {u"#2#", u"x"}, u"x/x"},
        ExpandCase{"FieldBringsInAnEarlierPlaceholder", u"#1#/#2#", 1, {u"x", u"#1#"},
                   u"x/#1#"},
        ExpandCase{"InsertedTextIsNotSearchedInTheSamePass", u"#1#", 1, {u"#1#"}, u"#1#"},
        ExpandCase{"FieldJoinsNeighboursIntoAPlaceholder", u"#1#2#2#", 1, {u"#", u"z"}, u"z2#"},
        ExpandCase{"FullwidthFormsAreText", u"＃１＃#１##1#", 1, {u"v"}, u"＃１＃#１#v"},
        ExpandCase{"FinalLineBreakGivesAnEmptyLineBeforeTheBrace", u"A=#1#\r\n", 1, {u"x"},
                   u"A=x\r\n"},
        ExpandCase{"JapaneseText", u"名前=#1#　#2#", 1, {u"もぐら", u"①"}, u"名前=もぐら　①"}),
    test_support::CaseName());
// clang-format on

TEST(HoldsFullWidthPlaceholder, FindsAPlaceholderTypedWithFullWidthMarksOrDigits) {
  // True needs at least one full-width mark or digit around a number from 1 to 99 without a
  // leading zero; a plain "#1#" is false.
  const struct {
    std::u16string text;
    bool found;
  } cases[] = {
      {u"＃１＃", true},    {u"名前＝＃１＃\r\n", true},
      {u"#１#", true},      {u"＃1＃", true},
      {u"＃1#", true},      {u"#1＃", true},
      {u"＃９９＃", true},  {u"＃1２＃", true},
      {u"#1#", false},      {u"#12#", false},
      {u"＃＃", false},     {u"＃０＃", false},
      {u"＃０１＃", false}, {u"＃１００＃", false},
      {u"＃ａ＃", false},   {u"＃１", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoldsFullWidthPlaceholder(c.text), c.found) << testing::PrintToString(c.text);
  }
}

// Shorter numbers are padded with zeros on the left, and the space after the brace is part of the
// heading.
TEST(EventHeading, NumberHasAtLeastFourDigits) {
  EXPECT_EQ(EventHeading(0), u"CE_0000 { ");
  EXPECT_EQ(EventHeading(5), u"CE_0005 { ");
  EXPECT_EQ(EventHeading(42), u"CE_0042 { ");
  EXPECT_EQ(EventHeading(999), u"CE_0999 { ");
  EXPECT_EQ(EventHeading(9000), u"CE_9000 { ");
  EXPECT_EQ(EventHeading(9999), u"CE_9999 { ");
}

// The fifth line is the empty one after the brace.
TEST(ExpandEvent, WorkedExampleIsFiveLines) {
  EXPECT_EQ(ExpandEvent(u"A=#1#\r\nB=#2#", 9000, {u"x", u"10"}, 2),
            u"CE_9000 { \r\nA=x\r\nB=10\r\n}\r\n\r\n");
}

}  // namespace
}  // namespace mogurappa
