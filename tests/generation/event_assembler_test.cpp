// The assembled events against the literal passes: same bytes for every template and line,
// whichever way the assembler takes.
#include "generation/event_assembler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "generation/generation_run.h"
#include "generation/placeholders.h"
#include "platform/cp932.h"
#include "platform/unicode.h"
#include "support/fake_services.h"
#include "support/line_assembler.h"
#include "support/printing.h"
#include "support/seeded_random.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

using Path = EventAssembler::Path;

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

// What the run wrote before there was an assembler: decode the line, cut it, run the passes,
// encode the event and end it with WriteTextLine's CR LF.
std::string LiteralPassBytes(std::u16string_view event_template, int number, std::string_view line,
                             std::u16string_view delimiter) {
  std::vector<std::u16string> fields;
  SplitFields(DecodeCp932(line), delimiter, fields);
  const int count = CountPlaceholders(event_template);
  return EncodeCp932(ExpandEvent(event_template, number, fields, count)) + "\r\n";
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
  EXPECT_EQ(PathName(path), PathName(c.path));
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
        AssemblyCase{
            "FieldBringsInAnEarlierPlaceholder", u"#1#/#2#", {"x", "#1#"}, Path::kStretchPasses},
        AssemblyCase{
            "FieldJoinsNeighboursIntoAPlaceholder", u"#1#2#2#", {"#", "z"}, Path::kStretchPasses},
        AssemblyCase{"HashInsideAField", u"#1#/#2#", {"a#b", "c"}, Path::kStretchPasses},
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
                     {"\x81", "\xff\x80", "\x85\x40"},
                     Path::kAssembled},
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

// Templates and fields made mostly of "#", digits and line breaks, with whole placeholders
// thrown in, so that shared "#", joins across fields and placeholders brought in by fields
// come up all the time.
std::u16string RandomTemplate(Random& random) {
  static const char16_t kAlphabet[] = u"#120a\r\n";
  std::u16string text;
  const int pieces = 1 + static_cast<int>(random.Below(14));
  for (int i = 0; i < pieces; ++i) {
    switch (random.Below(10)) {
      case 0:
      case 1:
      case 2:
        text += Placeholder(1 + static_cast<int>(random.Below(random.OneIn(4) ? 12 : 4)));
        break;
      case 3:
        text += random.OneIn(2) ? u'\xD83D' : u'\xDE00';
        break;
      default:
        text += kAlphabet[random.Below(7)];
    }
  }
  return text;
}

std::string RandomField(Random& random) {
  static const char* const kBytes[] = {"#",        "1",        "2",    "0",   "a",   "\n",
                                       "\x82\xa0", "\x87\x90", "\x81", "#1#", "#2#", "#10#"};
  std::string field;
  const int length = static_cast<int>(random.Below(random.OneIn(3) ? 1 : 4));
  for (int i = 0; i < length; ++i) {
    field += kBytes[random.Below(random.OneIn(3) ? 12 : 6)];
  }
  return field;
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
  for (int iteration = 0; iteration < 20000; ++iteration) {
    std::u16string event_template = RandomTemplate(random);
    if (CountPlaceholders(event_template) == 0)
      event_template.insert(random.Below(3) == 0 ? 0 : event_template.size(), u"#1#");
    const int count = CountPlaceholders(event_template);
    std::vector<std::string> fields;
    for (int k = 0; k < count; ++k) fields.push_back(RandomField(random));
    const std::string line = Join(fields, ',');
    const int number = static_cast<int>(random.Below(10000));

    test_support::LineAssembler assembler(event_template, count, u",", encoding);
    ASSERT_EQ(assembler.Split(line), static_cast<std::size_t>(count));
    std::string out;
    const Path path = assembler.AppendEventLine(number, out);
    (path == Path::kAssembled ? assembled : passes) += 1;
    ASSERT_EQ(out, InEncoding(LiteralPassBytes(event_template, number, line, u","), encoding))
        << "iteration " << iteration << ", " << PathName(path);
  }
  // Both ways must have been tried often, or the comparison proves little.
  EXPECT_GT(assembled, 5000);
  EXPECT_GT(passes, 2000);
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

class GenerationRunOutput : public ::testing::Test {
 protected:
  GenerationRunOutput() : folder_(dir_.path()) {}
  test_support::TempDir dir_;
  test_support::FakeMessages messages_;
  test_support::FakeViewer viewer_;
  test_support::FakeOutputFolder folder_;
};

TEST_F(GenerationRunOutput, IsTheSameWhetherLinesAreAssembledOrPassedThrough) {
  const std::u16string event_template = u"名前=#1#\r\n##2#3#(#3#)\r\n値=#1##2#\r\n";
  const std::vector<std::string> lines = {
      "a,b,c",   "",      "\x82\xe0,\x87\x90,\x81",
      "x,,1",     // empty field between "#" and "3#": a placeholder the passes do find
      "x,3,1",    // digits in the same place
      "#3#,y,z",  // a field that brings in a placeholder
      "",        "",      "1,2,3",
      "p,q#,r",  "k,l,m", "",
  };
  std::string csv;
  for (const std::string& line : lines) csv += line + "\r\n";
  test_support::WriteBytes(dir_ / "data.csv", csv);

  std::string expected = "\r\n";
  int assembled = 0;
  int literal = 0;
  std::string pending;
  test_support::LineAssembler probe(event_template, 3, u",");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) {
      pending += "\r\n";
      continue;
    }
    expected +=
        pending + LiteralPassBytes(event_template, 100 + static_cast<int>(i), lines[i], u",");
    pending.clear();
    probe.Split(lines[i]);
    std::string ignored;
    (probe.AppendEventLine(0, ignored) == Path::kAssembled ? assembled : literal) += 1;
  }
  ASSERT_GE(assembled, 3);
  ASSERT_GE(literal, 3);

  const std::string csv_path = (dir_ / "data.csv").string();
  GenerationServices services{messages_, viewer_, folder_};
  const GenerationOutcome outcome = RunGeneration(
      {u"100", event_template, std::u16string(csv_path.begin(), csv_path.end()), true, false},
      services);
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kWritten);
  // The lone lead byte of line 3, once in its event.
  EXPECT_THAT(
      messages_.shown,
      ::testing::ElementsAre(test_support::ShownMessage{
          MessageKind::kNotice, u"「?」にした文字が 1 個あります（最初は 3 行目の「\uFFFD」）。"}));
  EXPECT_EQ(test_support::ReadBytes(dir_ / "tmp.txt"), expected);
}

// The run writes its events a block at a time: far more output than a block, many short lines,
// and one long line between short ones. Every event comes in order, as the passes give it, and a
// warning on the last line still leaves the earlier tmp.txt alone.
TEST_F(GenerationRunOutput, EventsComeInOrderAcrossTheOutputsBlocks) {
  struct Case {
    const char* name;
    std::u16string event_template;
    int lines;
    std::function<std::string(int)> line;  // "" for an empty line
  };
  const Case cases[] = {
      {"ManyBlocks", u"#1#:" + std::u16string(3000, u'あ') + u"#2#", 1500,
       [](int i) { return std::to_string(i) + (i % 7 == 0 ? ",#1#" : ",v"); }},
      {"ManyShortLines", u"#1#|#2#\r\n##1#2#", 5000,
       [](int i) {
         if (i % 11 == 5) return std::string();
         return std::string(300, static_cast<char>('a' + i % 26)) +
                (i % 7 == 0    ? ",#1#"
                 : i % 13 == 0 ? ","
                               : ",\x82\xa0") +
                std::to_string(i);
       }},
      {"ALongLine", u"<#1#><#2#>", 200,
       [](int i) {
         return std::string(i == 100 ? 300 << 10 : 50, 'x') + (i % 3 == 0 ? ",1" : ",\x88\x9f");
       }},
  };
  GenerationServices services{messages_, viewer_, folder_};
  const std::string csv_path = (dir_ / "data.csv").string();
  const GenerationInput input_of_csv{u"0", u"", std::u16string(csv_path.begin(), csv_path.end()),
                                     true, false};
  for (const Case& c : cases) {
    std::string csv;
    std::string expected = "\r\n";
    std::string pending;  // empty lines count only before an event
    for (int i = 0; i < c.lines; ++i) {
      const std::string line = c.line(i);
      csv += line + "\r\n";
      if (line.empty()) {
        pending += "\r\n";
        continue;
      }
      expected += pending + LiteralPassBytes(c.event_template, i, line, u",");
      pending.clear();
    }
    GenerationInput input = input_of_csv;
    input.event_template = c.event_template;
    test_support::WriteBytes(dir_ / "data.csv", csv);
    messages_.shown.clear();
    RunGeneration(input, services);
    EXPECT_THAT(messages_.shown, ::testing::IsEmpty()) << c.name;
    EXPECT_TRUE(test_support::ReadBytes(dir_ / "tmp.txt") == expected) << c.name;

    test_support::WriteBytes(dir_ / "data.csv", csv + "a,b,c\r\n");
    test_support::WriteBytes(dir_ / "tmp.txt", "earlier output");
    RunGeneration(input, services);
    ASSERT_EQ(messages_.shown.size(), 1u) << c.name;
    EXPECT_EQ(messages_.shown[0].kind, MessageKind::kWarning) << c.name;
    EXPECT_EQ(test_support::ReadBytes(dir_ / "tmp.txt"), "earlier output") << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2) << c.name;
  }
}

}  // namespace
}  // namespace mogurappa
