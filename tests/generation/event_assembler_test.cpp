// SPDX-License-Identifier: MIT

// The assembled events against the literal passes: same bytes for every template and line,
// whichever way the assembler takes.
#include "generation/event_assembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "generation/placeholders.h"
#include "literal_pass_bytes.h"
#include "platform/unicode.h"
#include "support/line_assembler.h"
#include "support/printing.h"
#include "support/seeded_random.h"
#include "text/cp932.h"

namespace mogurappa {
namespace {

using Path = EventAssembler::Path;
using test_support::LiteralPassBytes;

const char* PathName(Path path) {
  switch (path) {
    case Path::kAssembled:
      return "assembled";
    case Path::kStretchPasses:
      return "stretch passes";
    case Path::kLiteralPasses:
      break;
  }
  return "literal passes";
}

// The way the program's assembler takes; in the tests' second run every line takes the literal
// passes.
Path Expected(Path fast_path) {
  return EventAssembler::kLiteralPassesOnly ? Path::kLiteralPasses : fast_path;
}

// The same event in the encoding it is written in: in UTF-8, the characters of the code page 932
// bytes.
std::string InEncoding(const std::string& cp932, OutputEncoding encoding) {
  return encoding == OutputEncoding::kCp932 ? cp932 : Utf16ToUtf8(DecodeCp932(cp932));
}

std::string Join(const std::vector<std::string>& fields, char delimiter) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back(delimiter);
    line += fields[i];
  }
  return line;
}

struct AssemblyCase {
  const char* name;
  std::u16string event_template;
  std::vector<std::string> fields;  // code page 932 bytes, joined with commas
  Path path;
  int number = 9000;
};

class EventAssemblerTable : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(EventAssemblerTable, GivesTheBytesOfTheLiteralPasses) {
  const AssemblyCase& c = GetParam();
  const int count = CountPlaceholders(c.event_template);
  const std::string line = Join(c.fields, ',');
  test_support::LineAssembler assembler(c.event_template, count, u",");
  ASSERT_EQ(assembler.Split(line), static_cast<std::size_t>(count));
  std::string out = "before";
  const Path path = assembler.AppendEventLine(c.number, out);
  EXPECT_EQ(out, "before" + LiteralPassBytes(c.event_template, c.number, line, u","));
  EXPECT_EQ(PathName(path), PathName(Expected(c.path)));
}

// Ten placeholders after the text under test, so that #10# is counted.
std::u16string WithUpToTen(std::u16string text) {
  for (int k = 1; k <= 10; ++k) text += u" " + Placeholder(k);
  return text;
}

std::vector<std::string> Fields(std::vector<std::string> first, int count) {
  while (first.size() < static_cast<std::size_t>(count)) first.push_back("f");
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EventAssemblerTable,
    ::testing::Values(
        AssemblyCase{"PlainText", u"A=#1#\r\nB=#2#", {"x", "10"}, Path::kAssembled},
        AssemblyCase{"EveryOccurrence", u"#1#-#1#-#2#-#1#", {"p", "q"}, Path::kAssembled},
        AssemblyCase{"SharedHashIsUsedUpByPassOne", u"#1#2#", {"a", "b"}, Path::kAssembled},
        AssemblyCase{"SharedHashWithDigitFields", u"#1#2#", {"1", "2"}, Path::kAssembled},
        AssemblyCase{"AdjacentPlaceholders", u"x#1##2#y", {"", "7"}, Path::kAssembled},
        AssemblyCase{"RepeatedAdjacent", u"(#1##1##2#)", {"x", ""}, Path::kAssembled},
        AssemblyCase{
            "EmptyFieldBetweenAdjacentSlots", u"(#1##1##2#)", {"", ""}, Path::kStretchPasses},
        AssemblyCase{"GapLeavesTheLaterPlaceholder", u"#1#,#2#,#4#", {"a", "b"}, Path::kAssembled},
        AssemblyCase{"TenIsNotMatchedByOne", WithUpToTen(u"#10##1#"), Fields({"1", "0"}, 10),
                     Path::kAssembled},
        AssemblyCase{
            "FieldBringsInALaterPlaceholder", u"#1#/#2#", {"#2#", "x"}, Path::kStretchPasses},
        // Alone in its stretch, a field with a "#" is left as it is but for a later placeholder.
        AssemblyCase{
            "FieldBringsInAnEarlierPlaceholder", u"#1#/#2#", {"x", "#1#"}, Path::kAssembled},
        AssemblyCase{
            "FieldJoinsNeighboursIntoAPlaceholder", u"#1#2#2#", {"#", "z"}, Path::kStretchPasses},
        AssemblyCase{"HashInsideAField", u"#1#/#2#", {"a#b", "c"}, Path::kAssembled},
        AssemblyCase{"HashFieldSharesItsStretch", u"#1##2#", {"a#2", "b"}, Path::kStretchPasses},
        AssemblyCase{
            "EmptyFieldJoinsHashAndPlaceholder", u"##1#2#", {"", "v"}, Path::kStretchPasses},
        AssemblyCase{"DigitFieldBetweenHashAndDigits", WithUpToTen(u"##2#0#"),
                     Fields({"f", "1"}, 10), Path::kStretchPasses},
        AssemblyCase{"LetterFieldBetweenHashAndDigits", WithUpToTen(u"##2#0#"),
                     Fields({"f", "x1"}, 10), Path::kAssembled},
        AssemblyCase{"EmptyFieldNextToText", u"[#1#][#2#]", {"", ""}, Path::kAssembled},
        AssemblyCase{"FullwidthFormsAreText", u"＃１＃#１##1#", {"v"}, Path::kAssembled},
        AssemblyCase{"TemplateEndsWithCrLf", u"A=#1#\r\n", {"x"}, Path::kAssembled},
        AssemblyCase{"TemplateIsOnlyAPlaceholder", u"#1#", {"x"}, Path::kAssembled, 0},
        AssemblyCase{"SmallEventNumber", u"#1#", {""}, Path::kAssembled, 5},
        AssemblyCase{"JapaneseFields",
                     u"名前=#1#　値=#2#",
                     {"\x82\xe0\x82\xae", "\xb1\x81\x60"},
                     Path::kAssembled,
                     9999},
        // 0x87 0x90 is a duplicate that encodes back as 0x81 0xE0.
        AssemblyCase{"FieldThatEncodesBackDifferently", u"<#1#>", {"\x87\x90"}, Path::kAssembled},
        AssemblyCase{"InvalidBytesInFields",
                     u"<#1#><#2#><#3#>",
                     {"\x81", "\xfc\xfc\x80", "\x85\x40"},
                     Path::kAssembled},
        // The byte that marks a lost character while an event is built, as a character of the
        // line: the event is made without markers.
        AssemblyCase{
            "MarkerByteAsACharacter", u"<#1#><#2#>", {"\xff\x81", "\xfe"}, Path::kLiteralPasses},
        AssemblyCase{
            "CharacterThatCodePage932CannotHold", u"#1#\U0001F600＄", {"x"}, Path::kAssembled},
        AssemblyCase{
            "SurrogatePairAroundAnEmptyField", u"\xD83D#1#\xDE00", {""}, Path::kLiteralPasses},
        AssemblyCase{"SurrogatePairAroundAField", u"\xD83D#1#\xDE00", {"x"}, Path::kLiteralPasses},
        AssemblyCase{"SurrogateHalvesWithTextBetween", u"\xD83D#1#x\xDE00", {""}, Path::kAssembled},
        AssemblyCase{"SurrogatesAroundAStretchThatThePassesEmpty",
                     u"\xD83D#1##2#\xDE00 #2#",
                     {"#2#", ""},
                     Path::kLiteralPasses},
        AssemblyCase{"OnlyTheRunsOfTheFieldGoThroughThePasses",
                     u"a=#1#;b=#2#;c=#3##1#",
                     {"#3#", "\x82\xa0", "9"},
                     Path::kStretchPasses},
        AssemblyCase{"SurrogatesAroundEmptyAdjacentFields",
                     u"\xD83D#1##2#\xDE00\xDE00",
                     {"", ""},
                     Path::kLiteralPasses}),
    test_support::CaseName());

struct DelimiterCase {
  const char* name;
  std::u16string delimiter;
  std::string line;
};

class EventAssemblerDelimiter : public ::testing::TestWithParam<DelimiterCase> {};

TEST_P(EventAssemblerDelimiter, CutsLikeSplitFields) {
  const DelimiterCase& c = GetParam();
  const std::u16string event_template = u"#1#|#2#|#3#";
  std::vector<std::u16string> expected;
  SplitFields(DecodeCp932(c.line), c.delimiter, expected);
  test_support::LineAssembler assembler(event_template, 3, c.delimiter);
  ASSERT_EQ(assembler.Split(c.line), expected.size());
  if (expected.size() != 3) return;
  std::string out;
  assembler.AppendEventLine(1, out);
  EXPECT_EQ(out, LiteralPassBytes(event_template, 1, c.line, c.delimiter));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EventAssemblerDelimiter,
    ::testing::Values(DelimiterCase{"Comma", u",", "a,,b"},
                      DelimiterCase{"CommaAfterALeadByte", u",", "\x81,\x82,x"},
                      DelimiterCase{"CommaAtTheEnds", u",", ",a,"},
                      DelimiterCase{"TooManyFields", u",", "a,b,c,d"},
                      DelimiterCase{"Tab", u"\t", "a\tb,c\t"},
                      DelimiterCase{"TabAfterALeadByte", u"\t", "\x9f\t\xe0\t"},
                      DelimiterCase{"NoDelimiterKeepsTheLineWhole", u"", "a,b\tc"},
                      DelimiterCase{"LongerDelimiter", u"::", "a::b::c"},
                      DelimiterCase{"NonAsciiDelimiter", u"、",
                                    "a\x81\x41"
                                    "b\x81\x41"
                                    "c"}),
    test_support::CaseName());

using Random = test_support::SeededRandom;

// A line already in UTF-8 (a UTF-8 CSV for UTF-8 events), scanned in every width the processor
// has: its fields are where the delimiter's bytes cut it, flagged where they hold a "#" or the
// marker of a lost character. Delimiters, "#" and markers on either side of a block's end, more
// fields than a block has room for, fields across blocks, and random lines of them.
TEST(EventAssemblerUtf8Scan, CutsAtTheDelimiterAndFlagsHashesAndLostCharacters) {
  std::vector<std::string> lines = {
      "",
      std::string(63, 'a') + ",#",
      std::string(63, 'a') + "#,",
      std::string(64, 'a') + "\xFF,b",
      std::string(64, ','),
      std::string(130, ','),
      "#" + std::string(70, 'b') + ",\xFF" + std::string(62, 'c') + "\t#",
      std::string(127, 'd') + "\xFF",
  };
  Random random(33);
  const std::string units[] = {"a", ",", "\t", "#", "\xFF", "\xE6\x9D\xB1", "\xC3\x97"};
  for (int k = 0; k < 300; ++k) {
    std::string line;
    const std::size_t size = random.Below(300);
    while (line.size() < size) line += units[random.Below(std::size(units))];
    lines.push_back(line);
  }
  std::vector<VectorWidth> widths = {VectorWidth::k128};
  if (WidestVectors() == VectorWidth::k256) widths.push_back(VectorWidth::k256);
  for (const std::u16string delimiter : {u",", u"\t", u""}) {
    for (const VectorWidth width : widths) {
      EventAssembler assembler(u"#1#", 1, delimiter, OutputEncoding::kUtf8, width);
      assembler.TakeLinesInUtf8();
      for (const std::string& line : lines) {
        std::vector<std::string> expected_fields;
        std::vector<std::uint8_t> expected_flags;
        std::size_t begin = 0;
        for (std::size_t i = 0; i <= line.size(); ++i) {
          if (i < line.size() &&
              (delimiter.empty() || line[i] != static_cast<char>(delimiter[0]))) {
            continue;
          }
          const std::string field = line.substr(begin, i - begin);
          expected_fields.push_back(field);
          expected_flags.push_back(static_cast<std::uint8_t>(
              (field.find('#') != std::string::npos ? kFieldHasHash : 0) |
              (field.find('\xFF') != std::string::npos ? kFieldNeedsConversion : 0)));
          begin = i + 1;
        }
        const std::string padded = line + std::string(EventAssembler::kLineSlack, '\0');
        ScannedFields fields;
        ASSERT_EQ(assembler.Scan(std::string_view(padded.data(), line.size()), fields),
                  expected_fields.size())
            << line.size();
        for (std::size_t f = 0; f < fields.size(); ++f) {
          EXPECT_EQ(line.substr(fields[f].begin, fields[f].end - fields[f].begin),
                    expected_fields[f])
              << line.size() << ", field " << f;
          EXPECT_EQ(fields[f].flags, expected_flags[f]) << line.size() << ", field " << f;
        }
      }
    }
  }
}

// Templates and fields made mostly of "#", digits and line breaks, with whole placeholders
// thrown in, so that shared "#", joins across fields and placeholders brought in by fields
// come up all the time. One template in sixteen holds every placeholder up to a high one, often
// #99#, among the other pieces, so that the passes of two-digit placeholders run and meet them.
std::u16string RandomTemplate(Random& random) {
  static const char16_t kAlphabet[] = u"#1290a\r\n";
  int ladder = 0;  // every placeholder up to this one is in the template
  if (random.OneIn(16)) {
    ladder = random.OneIn(2) ? kMaxPlaceholder : 10 + static_cast<int>(random.Below(90));
  }
  const int reach = ladder > 0 ? kMaxPlaceholder : 12;
  std::u16string text;
  const int pieces = 1 + static_cast<int>(random.Below(14));
  for (int i = 0, next = 1; i < pieces || next <= ladder; ++i) {
    if (next <= ladder && random.OneIn(2)) {
      text += Placeholder(next++);
      continue;
    }
    switch (random.Below(10)) {
      case 0:
      case 1:
      case 2:
        text += Placeholder(1 + static_cast<int>(random.Below(random.OneIn(4) ? reach : 4)));
        break;
      case 3:
        // Not among many placeholders: almost every such template would hold a stretch between
        // the halves of a pair, which only the literal passes take.
        if (ladder == 0) {
          text += random.OneIn(2) ? u'\xD83D' : u'\xDE00';
          break;
        }
        [[fallthrough]];
      default:
        text += kAlphabet[random.Below(8)];
    }
  }
  return text;
}

std::string RandomField(Random& random) {
  static const char* const kBytes[] = {"#",   "1",   "2",        "0",        "9",
                                       "a",   "\n",  "\x82\xa0", "\x87\x90", "\x81",
                                       "#1#", "#2#", "#10#",     "#99#"};
  std::string field;
  const int length = static_cast<int>(random.Below(random.OneIn(3) ? 1 : 4));
  for (int i = 0; i < length; ++i) {
    field += kBytes[random.Below(random.OneIn(3) ? 14 : 7)];
  }
  return field;
}

// A field as most lines hold them: a word without "#" that is not all digits either, so that it
// fills its slots without troubling their stretches.
std::string RandomWord(Random& random) {
  static const char* const kBytes[] = {"a", "\n", "\x82\xa0", "\x87\x90", "\x81", "1", "9", "0"};
  std::string word = kBytes[random.Below(5)];
  for (int more = static_cast<int>(random.Below(3)); more > 0; --more) {
    word += kBytes[random.Below(8)];
  }
  return word;
}

class EventAssemblerEncoding : public ::testing::TestWithParam<OutputEncoding> {};

INSTANTIATE_TEST_SUITE_P(Encodings, EventAssemblerEncoding,
                         ::testing::Values(OutputEncoding::kCp932, OutputEncoding::kUtf8),
                         [](const auto& info) {
                           return std::string(info.param == OutputEncoding::kCp932 ? "Cp932"
                                                                                   : "Utf8");
                         });

TEST_P(EventAssemblerEncoding, RandomTemplatesAndFieldsGiveTheBytesOfTheLiteralPasses) {
  const OutputEncoding encoding = GetParam();
  Random random(20261222);
  int assembled = 0;
  int passes = 0;
  int many_assembled = 0;  // of templates with ten placeholders or more
  int many_passes = 0;
  for (int iteration = 0; iteration < 20000; ++iteration) {
    std::u16string event_template = RandomTemplate(random);
    if (CountPlaceholders(event_template) == 0)
      event_template.insert(random.Below(3) == 0 ? 0 : event_template.size(), u"#1#");
    const int count = CountPlaceholders(event_template);
    // Among many fields one nearly always troubles a stretch, unless they are words.
    const bool words = count >= 10 && random.OneIn(2);
    std::vector<std::string> fields;
    for (int k = 0; k < count; ++k)
      fields.push_back(words ? RandomWord(random) : RandomField(random));
    const std::string line = Join(fields, ',');
    const int number = static_cast<int>(random.Below(10000));

    test_support::LineAssembler assembler(event_template, count, u",", encoding);
    ASSERT_EQ(assembler.Split(line), static_cast<std::size_t>(count));
    std::string out;
    const Path path = assembler.AppendEventLine(number, out);
    (path == Path::kAssembled ? assembled : passes) += 1;
    if (count >= 10) (path == Path::kAssembled ? many_assembled : many_passes) += 1;
    ASSERT_EQ(out, InEncoding(LiteralPassBytes(event_template, number, line, u","), encoding))
        << "iteration " << iteration << ", " << PathName(path);
  }
  if (EventAssembler::kLiteralPassesOnly) {
    EXPECT_EQ(assembled, 0);
  } else {
    // Both ways must have been tried often, two-digit placeholders among them, or the comparison
    // proves little.
    EXPECT_GT(assembled, 5000);
    EXPECT_GT(passes, 2000);
    EXPECT_GT(many_assembled, 300);
    EXPECT_GT(many_passes, 300);
  }
}

// Literals longer than a step holds, in both encodings: of ASCII, of kanji (two bytes each in
// code page 932, three in UTF-8) and of lengths about the size of one step's bytes and two, with
// stretches right after them that the fields trouble or leave alone.
TEST_P(EventAssemblerEncoding, LongLiteralsGiveTheBytesOfTheLiteralPasses) {
  const OutputEncoding encoding = GetParam();
  const std::u16string ascii = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";  // 50
  const std::u16string kanji = u"変数条件場所時間経過移動開始終了待機";                // 18
  std::vector<std::u16string> templates;
  for (const std::size_t size : {15, 16, 17, 31, 32, 33, 50}) {
    const std::u16string a = ascii.substr(0, size);
    const std::u16string k = kanji.substr(0, std::min<std::size_t>(size / 2, kanji.size()));
    templates.push_back(a + u"#1#" + k + u"#2#" + a);
    templates.push_back(a + u"##1#2#" + k + u"[#2##1#]" + a + k);
    templates.push_back(k + a + u"#1##2#" + a + u"#1#");
  }
  const std::vector<std::vector<std::string>> lines = {
      {"x", "yy"}, {"", "v"}, {"#2#", "\x82\xa0"}, {"1", ""}, {"a#b", "\x93\x8c\x8b\x9e"}};
  for (const std::u16string& event_template : templates) {
    for (const std::vector<std::string>& fields : lines) {
      const std::string line = Join(fields, ',');
      test_support::LineAssembler assembler(event_template, 2, u",", encoding);
      ASSERT_EQ(assembler.Split(line), 2u);
      std::string out;
      assembler.AppendEventLine(9000, out);
      EXPECT_EQ(out, InEncoding(LiteralPassBytes(event_template, 9000, line, u","), encoding))
          << Utf16ToUtf8(event_template) << " / " << line;
    }
  }
}

// One assembler serves every line of a run: nothing of one line may leak into the next.
TEST(EventAssemblerProperty, LinesOfOneRunDoNotAffectEachOther) {
  Random random(7);
  for (int run = 0; run < 200; ++run) {
    std::u16string event_template = RandomTemplate(random) + u"#1#";
    const int count = CountPlaceholders(event_template);
    test_support::LineAssembler assembler(event_template, count, u",");
    for (int i = 0; i < 20; ++i) {
      std::vector<std::string> fields;
      for (int k = 0; k < count; ++k) fields.push_back(RandomField(random));
      const std::string line = Join(fields, ',');
      ASSERT_EQ(assembler.Split(line), static_cast<std::size_t>(count));
      std::string out;
      assembler.AppendEventLine(i, out);
      ASSERT_EQ(out, LiteralPassBytes(event_template, i, line, u",")) << "run " << run;
    }
  }
}

// Arbitrary bytes, as a damaged or foreign CSV file holds them, cut and converted like the
// decoded line.
TEST_P(EventAssemblerEncoding, ArbitraryBytesAreCutAndConvertedLikeTheDecodedLine) {
  const OutputEncoding encoding = GetParam();
  Random random(932);
  const std::u16string event_template = u"<#1#|#2#|#3#>";
  for (int iteration = 0; iteration < 20000; ++iteration) {
    std::string line;
    const int length = static_cast<int>(random.Below(12));
    for (int i = 0; i < length; ++i) {
      line.push_back(random.OneIn(4) ? ',' : static_cast<char>(random.Below(256)));
    }
    if (line.find('\r') != std::string::npos) continue;  // never inside a line
    std::vector<std::u16string> expected;
    SplitFields(DecodeCp932(line), u",", expected);
    test_support::LineAssembler assembler(event_template, 3, u",", encoding);
    ASSERT_EQ(assembler.Split(line), expected.size()) << "iteration " << iteration;
    if (expected.size() != 3) continue;
    std::string out;
    assembler.AppendEventLine(1234, out);
    ASSERT_EQ(out, InEncoding(LiteralPassBytes(event_template, 1234, line, u","), encoding))
        << "iteration " << iteration;
  }
}

}  // namespace
}  // namespace mogurappa
