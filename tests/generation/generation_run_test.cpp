// SPDX-License-Identifier: MIT
#include "generation/generation_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generation/event_assembler.h"
#include "literal_pass_bytes.h"
#include "platform/system_reason.h"
#include "support/line_assembler.h"
#include "support/printing.h"
#include "support/run_fixture.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "support/file_size_limit.h"
#endif

namespace mogurappa {
namespace {

using test_support::kUnexpected;
using test_support::LiteralPassBytes;
using test_support::PathText;
using test_support::ReadBytes;
using test_support::ShownMessage;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs whole generations against CSV files and checks what the user would notice: the messages
// shown, the bytes of tmp.txt, what else is left in the program folder and whether the viewer
// opened. A test arranges its files, builds an input and calls Run, with the fakes messages_,
// viewer_ and folder_ standing at the edges. Expected bytes are either spelled out or built with
// LiteralPassBytes, one event per non-empty line. Messages pile up in messages_.shown, so tests
// that run several cases clear it between runs.
class GenerationRun : public test_support::RunFixture {};

// An event's number is the start number plus the line's index from 0, empty lines included: "x"
// gets 9000, the empty line uses up 9001 and "y" gets 9002. The file opens with one line end, each
// event closes with two after its "}", and the empty line adds one more before CE_9002.
TEST_F(GenerationRun, WorkedExampleWritesTwelveLinesAndOpensTheViewer) {
  const auto outcome = Run(Input(u"9000", u"A=#1#", Csv("x\r\n\r\ny\r\n")));
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kWritten);
  EXPECT_THAT(messages_.shown, IsEmpty());
  EXPECT_EQ(ReadBytes(Output()),
            "\r\n"
            "CE_9000 { \r\n"
            "A=x\r\n"
            "}\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "CE_9002 { \r\n"
            "A=y\r\n"
            "}\r\n"
            "\r\n"
            "\r\n");
  EXPECT_THAT(viewer_.opened, ElementsAre(Output()));
  EXPECT_THAT(ProgramFolderEntries(), ElementsAre("tmp.txt"));
}

// The template ends in a line end of its own, which is kept: with the one that the event puts
// before "}", it gives the blank line in the expected bytes.
TEST_F(GenerationRun, JapaneseTextIsWrittenInCodePage932) {
  Run(Input(u"", u"名前=#1#\r\n値=#2#\r\n", Csv("\x82\xe0\x82\xae,\x81\x60\xb1")));
  EXPECT_THAT(messages_.shown, IsEmpty());
  EXPECT_EQ(ReadBytes(Output()),
            "\r\n"
            "CE_0000 { \r\n"
            "\x96\xbc\x91\x4f=\x82\xe0\x82\xae\r\n"
            "\x92\x6c=\x81\x60\xb1\r\n"
            "\r\n"
            "}\r\n"
            "\r\n"
            "\r\n");
}

// A template typed with a Linux input method holds 〜 and − where Windows types ～ and －; the
// events must hold the code page's characters, whether a field passes through as bytes or has to
// be converted (a lead byte alone is no character and becomes U+FFFD, then "?").
TEST_F(GenerationRun, LookAlikesInTheTemplateAreWrittenAsTheCharactersTheyStandFor) {
  Run(Input(u"", u"\u301c#1#\u2212\u00a5#2#\u203e", Csv("a,b\r\n\x82\xa0,\x82\r\n")));
  // The look-alikes are not lost; the lead byte is.
  EXPECT_THAT(
      messages_.shown,
      ElementsAre(ShownMessage{MessageKind::kNotice,
                               u"「?」にした文字が 1 個あります（最初は 2 行目の「\uFFFD」）。"}));
  // The literals are broken before "a" and "b" because both are hexadecimal digits: written in one
  // piece, "\x60a" would be read as a single escape. In the second event the lost byte stands as
  // "?" between 0x5c and 0x7e, while the full character 0x82 0xa0 passes unchanged.
  EXPECT_EQ(ReadBytes(Output()),
            "\r\n"
            "CE_0000 { \r\n"
            "\x81\x60"
            "a\x81\x7c\x5c"
            "b\x7e\r\n"
            "}\r\n"
            "\r\n"
            "\r\n"
            "CE_0001 { \r\n"
            "\x81\x60\x82\xa0\x81\x7c\x5c?\x7e\r\n"
            "}\r\n"
            "\r\n"
            "\r\n");
}

// Line ends for empty lines are written only once a later event needs them. Here none follows, so
// the file ends with the two line ends of CE_0001.
TEST_F(GenerationRun, TrailingEmptyLinesAddNothing) {
  Run(Input(u"1", u"#1#", Csv("a\r\n\r\n\r\n\r\n")));
  EXPECT_EQ(ReadBytes(Output()), "\r\nCE_0001 { \r\na\r\n}\r\n\r\n\r\n");
}

TEST_F(GenerationRun, OutputIsTheSameWhetherLinesAreAssembledOrPassedThrough) {
  // "##2#3#" is the part that tells the two ways apart. With "x,,1" the empty second field joins
  // "#" and "3#" into a new "#3#", which becomes "1"; with "x,3,1" the same place reads "#33#",
  // which is no placeholder.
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

  // The expected file is built beside the run: line ends of empty lines wait in pending until an
  // event follows, so the empty line at the very end of the list leaves no trace in it.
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
    // The index counts empty lines too, so "a,b,c" is event 100 and the line after the empty one
    // is event 102.
    expected +=
        pending + LiteralPassBytes(event_template, 100 + static_cast<int>(i), lines[i], u",");
    pending.clear();
    // The probe takes the same line only to learn which path the assembler chooses for it. Split
    // must come first, since AppendEventLine works on the fields of the last split; the text it
    // appends is thrown away.
    probe.Split(lines[i]);
    std::string ignored;
    (probe.AppendEventLine(0, ignored) == EventAssembler::Path::kAssembled ? assembled : literal) +=
        1;
  }
  // Both ways through the program's assembler; the tests' second run takes only one.
  if (!EventAssembler::kLiteralPassesOnly) {
    // Eight lines are not empty, and at least three must go each way. Without this floor, a change
    // to the assembler could send them all down one path and the comparison below would still pass
    // while testing half as much.
    ASSERT_GE(assembled, 3);
    ASSERT_GE(literal, 3);
  }

  const GenerationOutcome outcome = Run(Input(u"100", event_template, Csv(csv)));
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kWritten);
  // The lone lead byte of line 3, once in its event.
  EXPECT_THAT(
      messages_.shown,
      ElementsAre(ShownMessage{MessageKind::kNotice,
                               u"「?」にした文字が 1 個あります（最初は 3 行目の「\uFFFD」）。"}));
  EXPECT_EQ(ReadBytes(Output()), expected);
}

// The run writes its events a block at a time: far more output than a block, many short lines,
// and one long line between short ones. Every event comes in order, as the passes give it, and a
// warning on the last line still leaves the earlier tmp.txt alone.
TEST_F(GenerationRun, EventsComeInOrderAcrossTheOutputsBlocks) {
  // The lines come from a function of their index, so that megabytes of CSV need not be spelled
  // out and each case can vary single lines.
  struct Case {
    const char* name;
    std::u16string event_template;
    int lines;
    std::function<std::string(int)> line;  // "" for an empty line
  };
  // Sizes are chosen by what an event weighs in code page 932. In ManyBlocks the 3000 two-byte
  // characters make each event over 6000 bytes, so 1500 lines give about 9 million. In
  // EventsOfMegabytes the first field alternates between 2.5 MiB (5 << 19) and 700 KiB. Fields
  // that hold "#1#" bring a placeholder in with the data.
  const Case cases[] = {
      {"ManyBlocks", u"#1#:" + std::u16string(3000, u'あ') + u"#2#", 1500,
       [](int i) { return std::to_string(i) + (i % 7 == 0 ? ",#1#" : ",v"); }},
      {"ManyShortLines", u"#1#|#2#\r\n##1#2#", 5000,
       [](int i) {
         // Every eleventh line is empty, from index 5 on, so separators have to be carried along
         // between events. The explicit std::string matters: all returns of a lambda must deduce
         // to the same type.
         if (i % 11 == 5) return std::string();
         // The index at the end of the second field makes each line different, so events that were
         // swapped, dropped or written twice change the output.
         return std::string(300, static_cast<char>('a' + i % 26)) +
                (i % 7 == 0    ? ",#1#"
                 : i % 13 == 0 ? ","
                               : ",\x82\xa0") +
                std::to_string(i);
       }},
      {"ALongLine", u"<#1#><#2#>", 200,
       [](int i) {
         // One line of 300 KiB at index 100 sits among lines of about 50 bytes, so the short
         // events before and after it must keep their places around it.
         return std::string(i == 100 ? 300 << 10 : 50, 'x') + (i % 3 == 0 ? ",1" : ",\x88\x9f");
       }},
      // Blocks of several megabytes: the whole megabytes are written, the rest kept.
      {"EventsOfMegabytes", u"<#1#><#2#>", 6,
       [](int i) { return std::string(i % 2 == 0 ? 5 << 19 : 700 << 10, 'y') + ",\x88\x9f"; }},
  };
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
      // The start number is "0" here, so the index alone is the event number. The longest case has
      // 5000 lines, which stays below the limit of 9999 even with the line added further down.
      expected += pending + LiteralPassBytes(c.event_template, i, line, u",");
      pending.clear();
    }
    const GenerationInput input = Input(u"0", c.event_template, Csv(csv));
    messages_.shown.clear();
    Run(input);
    EXPECT_THAT(messages_.shown, IsEmpty()) << c.name;
    // Compared inside EXPECT_TRUE so that a mismatch prints the case name and not megabytes of
    // output.
    EXPECT_TRUE(ReadBytes(Output()) == expected) << c.name;

    // Writes the same data.csv again with one more line, so the input built above now reads the
    // longer file. The new line has three fields against a highest placeholder of #2#, and the run
    // learns this only after all the good events before it.
    Csv(csv + "a,b,c\r\n");
    WriteBytes(Output(), "earlier output");
    Run(input);
    // Must be an ASSERT: the next check indexes the first message, which would be out of range if
    // none was shown.
    ASSERT_EQ(messages_.shown.size(), 1u) << c.name;
    EXPECT_EQ(messages_.shown[0].kind, MessageKind::kWarning) << c.name;
    EXPECT_EQ(ReadBytes(Output()), "earlier output") << c.name;
    // tmp.txt being the sole entry shows that a stopped run leaves no partly written file beside
    // it.
    EXPECT_THAT(ProgramFolderEntries(), ElementsAre("tmp.txt")) << c.name;
  }
}

// The two options as the user sets them, one line of CSV, and the body expected between the
// event's header and its closing brace.
struct DelimiterCase {
  const char* name;
  bool comma;
  bool tab;
  std::string csv;
  std::u16string event_template;
  std::string body;
};

class GenerationDelimiter : public GenerationRun,
                            public ::testing::WithParamInterface<DelimiterCase> {};

TEST_P(GenerationDelimiter, CutsEachLineAtTheChosenDelimiter) {
  const DelimiterCase& c = GetParam();
  // Both options are set anew after Input has filled in the rest, so each case decides them alone,
  // including both on and both off.
  GenerationInput input = Input(u"0", c.event_template, Csv(c.csv));
  input.comma_selected = c.comma;
  input.tab_selected = c.tab;
  Run(input);
  EXPECT_THAT(messages_.shown, IsEmpty());
  EXPECT_EQ(ReadBytes(Output()), "\r\nCE_0000 { \r\n" + c.body + "\r\n}\r\n\r\n\r\n");
}

// With both options on, "a\tb,c" is cut at the comma and the tab stays inside the first field.
// With tab alone, "a\tb,c\t" gives "a", "b,c" and an empty last field, so a delimiter at the end
// still opens a field. With neither, the line is one field and only #1# can be used.
INSTANTIATE_TEST_SUITE_P(
    Lines, GenerationDelimiter,
    ::testing::Values(
        DelimiterCase{"CommaMiddleEmpty", true, false, "a,,b", u"#1#|#2#|#3#", "a||b"},
        DelimiterCase{"CommaAtTheEnd", true, false, "a,", u"#1#|#2#", "a|"},
        DelimiterCase{"QuotesHaveNoMeaning", true, false, "\"a,b\"", u"#1#|#2#", "\"a|b\""},
        DelimiterCase{"CommaWinsOverTab", true, true, "a\tb,c", u"#1#|#2#", "a\tb|c"},
        DelimiterCase{"TabOptionCutsAtTabs", false, true, "a\tb,c\t", u"#1#|#2#|#3#", "a|b,c|"},
        DelimiterCase{"NeitherOptionKeepsTheLineWhole", false, false, "a,b\tc", u"[#1#]",
                      "[a,b\tc]"}),
    test_support::CaseName());

// One input that must be stopped, with the exact text of the one warning it shows. The csv text is
// written to disk only when csv_name is "data.csv"; for other names it is ignored.
struct WarningCase {
  const char* name;
  std::u16string start;
  std::u16string event_template;
  const char* csv_name;  // nullptr: no path; "missing": a path with no file
  std::string csv;
  std::u16string warning;
};

class GenerationWarning : public GenerationRun,
                          public ::testing::WithParamInterface<WarningCase> {};

// Each case also breaks every later check, so the table pins the order of the checks.
TEST_P(GenerationWarning, ShowsTheFirstFailingCheckAndWritesNothing) {
  const WarningCase& c = GetParam();
  WriteBytes(Output(), "earlier output");
  // Made for every case, though only FolderIsNoFile names it: a path that exists but is a folder
  // must get the same warning as a missing file.
  std::filesystem::create_directory(dir_ / "folder.csv");
  std::u16string csv_path;
  if (c.csv_name != nullptr) {
    csv_path = PathText(dir_ / c.csv_name);
    // Compared as std::string, because == on two char pointers would compare addresses. Any other
    // name gets no file here, so "missing.csv" and "*.csv" name nothing on disk.
    if (std::string(c.csv_name) == "data.csv") Csv(c.csv);
  }
  const auto outcome = Run({c.start, c.event_template, csv_path, true, false});
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kWarning);
  EXPECT_THAT(messages_.shown, ElementsAre(ShownMessage{MessageKind::kWarning, c.warning}));
  // The earlier bytes must survive even where the stop comes late, as in the cases whose first
  // line is good and whose second or third is not.
  EXPECT_EQ(ReadBytes(Output()), "earlier output");
  EXPECT_THAT(ProgramFolderEntries(), ElementsAre("tmp.txt"));
  EXPECT_THAT(viewer_.opened, IsEmpty());
}

const std::u16string kRange = u"開始番号を0から9999の間に設定してください";
const std::u16string kNoTemplate = u"条件イベントを入力してください";
const std::u16string kNoPath = u"CSVファイルを指定してください";
const std::u16string kNoFile = u"CSVファイルが存在しません";
const std::u16string kNoPlaceholder =
    u"置換番号（例： #1# ）が一つも存在しません。置換番号を入力して下さい。";
// Added after kNoPlaceholder when the template holds a full-width look-alike of #1#, whether the
// signs, the digit or both are full-width.
const std::u16string kFullWidth =
    u"\r\n全角の「＃１＃」は置換番号になりません。半角の #1# で入力してください。";

INSTANTIATE_TEST_SUITE_P(
    Checks, GenerationWarning,
    ::testing::Values(
        WarningCase{"Negative", u"-1", u"", nullptr, "", kRange},
        WarningCase{"ExponentGivesTenThousand", u"1e4", u"", nullptr, "", kRange},
        WarningCase{"TenThousand", u"10000", u"", nullptr, "", kRange},
        WarningCase{"EmptyTemplate", u"9000", u"", nullptr, "", kNoTemplate},
        WarningCase{"EmptyPath", u"9000", u"#2#", nullptr, "", kNoPath},
        WarningCase{"MissingFile", u"9000", u"#2#", "missing.csv", "", kNoFile},
        WarningCase{"FolderIsNoFile", u"9000", u"#2#", "folder.csv", "", kNoFile},
        WarningCase{"WildcardsAreLiteral", u"9000", u"#2#", "*.csv", "", kNoFile},
        WarningCase{"NoPlaceholderOne", u"9000", u"#2# #3#", "data.csv", "a", kNoPlaceholder},
        // Typed with a Japanese input method on: the warning says why it is none.
        WarningCase{"FullWidthPlaceholder", u"9000", u"名前＝＃１＃", "data.csv", "a",
                    kNoPlaceholder + kFullWidth},
        WarningCase{"FullWidthDigitsOnly", u"9000", u"#１#", "data.csv", "a",
                    kNoPlaceholder + kFullWidth},
        WarningCase{"StartNumberFullWidthToo", u"１００", u"＃1＃", "data.csv", "a",
                    kNoPlaceholder + kFullWidth},
        WarningCase{"FieldCount", u"9000", u"#1#,#2#", "data.csv", "a,b,c",
                    u"最大置換番号#2#　と　CSVファイル1行目の項目数3が一致していません。\r\n"
                    u"読込を中止します。"},
        WarningCase{"FieldCountOnLineThree", u"9000", u"#1#,#2#", "data.csv", "a,b\r\n\r\nc",
                    u"最大置換番号#2#　と　CSVファイル3行目の項目数1が一致していません。\r\n"
                    u"読込を中止します。"},
        WarningCase{"FieldCountBeforeEventNumber", u"9999", u"#1#", "data.csv", "a\r\nb,c",
                    u"最大置換番号#1#　と　CSVファイル2行目の項目数2が一致していません。\r\n"
                    u"読込を中止します。"},
        WarningCase{
            "EventNumberOverNineThousandNineHundredNinetyNine", u"9999", u"#1#", "data.csv",
            "a\r\nb",
            u"2行目の作業時に条件イベント番号が9999を超えてしまいました。作業を中止します。"},
        WarningCase{
            "EmptyLinesCountTowardsTheEventNumber", u"9998", u"#1#", "data.csv", "a\r\n\r\nb",
            u"3行目の作業時に条件イベント番号が9999を超えてしまいました。作業を中止します。"}),
    test_support::CaseName());

// Such a number does not get the range warning that 10000 gets, but a notice. The template and
// path are empty as well, which shows that the number is looked at before them.
TEST_F(GenerationRun, StartNumberBeyondTheIntegerRangeIsAnUnexpectedError) {
  WriteBytes(Output(), "earlier output");
  const auto outcome = Run({u"99999999999", u"", u"", true, false});
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kNotice);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].kind, MessageKind::kNotice);
  EXPECT_TRUE(messages_.shown[0].text.starts_with(kUnexpected));
  // The reason after the fixed opening is not pinned, only that there is one.
  EXPECT_GT(messages_.shown[0].text.size(), std::u16string_view(kUnexpected).size());
  EXPECT_EQ(ReadBytes(Output()), "earlier output");
}

// lost_notice is empty by default, so a case that loses no character just leaves it out and then
// expects no message at all.
struct EncodingCase {
  const char* name;
  std::string csv;
  std::u16string event_template;
  std::string events;  // everything after the empty entry at the start
  std::u16string lost_notice = {};
};

class GenerationCsvEncoding : public GenerationRun,
                              public ::testing::WithParamInterface<EncodingCase> {};

// The line end that opens each output is added here, so events starts at the first event or, where
// the first CSV line is empty, at that line's own line end.
TEST_P(GenerationCsvEncoding, ByteOrderMarkMeansUtf8AndTheOutputIsCodePage932) {
  const EncodingCase& c = GetParam();
  Run(Input(u"0", c.event_template, Csv(c.csv)));
  if (c.lost_notice.empty()) {
    EXPECT_THAT(messages_.shown, IsEmpty());
  } else {
    EXPECT_THAT(messages_.shown, ElementsAre(ShownMessage{MessageKind::kNotice, c.lost_notice}));
  }
  EXPECT_EQ(ReadBytes(Output()), "\r\n" + c.events);
}

// Loss is counted in characters, not bytes: the four bytes of U+1F600 become one "?" and a count
// of 1. In FieldsTakePartInThePasses the first field is "#2#", so "#1#/#2#" turns into "#2#/#2#"
// and then holds the second field twice.
INSTANTIATE_TEST_SUITE_P(
    Csv, GenerationCsvEncoding,
    ::testing::Values(
        EncodingCase{"MarkIsDropped",
                     "\xEF\xBB\xBF"
                     "abc",
                     u"#1#", "CE_0000 { \r\nabc\r\n}\r\n\r\n\r\n"},
        EncodingCase{"JapaneseIsEncodedAgain", "\xEF\xBB\xBF\xE6\x9D\xB1\xE4\xBA\xAC,x", u"#1#=#2#",
                     "CE_0000 { \r\n\x93\x8c\x8b\x9e=x\r\n}\r\n\r\n\r\n"},
        EncodingCase{"WhatCodePage932CannotHoldIsAQuestionMark", "\xEF\xBB\xBF\xF0\x9F\x98\x80",
                     u"<#1#>", "CE_0000 { \r\n<?>\r\n}\r\n\r\n\r\n",
                     u"「?」にした文字が 1 個あります（最初は 1 行目の「\U0001F600」）。"},
        EncodingCase{"InvalidUtf8IsAReplacementCharacter",
                     "\xEF\xBB\xBF"
                     "a\xFF"
                     "b",
                     u"#1#", "CE_0000 { \r\na?b\r\n}\r\n\r\n\r\n",
                     u"「?」にした文字が 1 個あります（最初は 1 行目の「\uFFFD」）。"},
        EncodingCase{"FieldsTakePartInThePasses", "\xEF\xBB\xBF#2#,\xE5\x80\xA4", u"#1#/#2#",
                     "CE_0000 { \r\n\x92\x6c/\x92\x6c\r\n}\r\n\r\n\r\n"},
        EncodingCase{"AnEmptyFirstLineAfterTheMarkStillCounts", "\xEF\xBB\xBF\r\nx", u"#1#",
                     "\r\nCE_0001 { \r\nx\r\n}\r\n\r\n\r\n"},
        // Without the mark, a file of valid UTF-8 with a character beyond ASCII is UTF-8...
        EncodingCase{"ValidUtf8WithoutTheMarkIsUtf8", "\xE6\x9D\xB1", u"#1#",
                     "CE_0000 { \r\n\x93\x8c\r\n}\r\n\r\n\r\n"},
        // ...characters of two bytes alone too, as × is...
        EncodingCase{"TwoByteCharactersAloneAreUtf8",
                     "HP\xC3\x97"
                     "2",
                     u"#1#",
                     "CE_0000 { \r\nHP\x81\x7e"
                     "2\r\n}\r\n\r\n\r\n"},
        // ...and any other is code page 932, which holds the bytes as they are.
        EncodingCase{"CodePage932IsNoUtf8", "\x93\x8c", u"#1#",
                     "CE_0000 { \r\n\x93\x8c\r\n}\r\n\r\n\r\n"}),
    test_support::CaseName());

struct NoticeCase {
  const char* name;
  std::string csv;
};

class GenerationWithoutData : public GenerationRun,
                              public ::testing::WithParamInterface<NoticeCase> {};

// A file with nothing to generate from is a notice, not one of the warnings, and it must not
// replace the earlier output with an empty one.
TEST_P(GenerationWithoutData, IsAnUnexpectedErrorThatKeepsTheEarlierOutput) {
  WriteBytes(Output(), "earlier output");
  const auto outcome = Run(Input(u"9000", u"#1#", Csv(GetParam().csv)));
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kNotice);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].kind, MessageKind::kNotice);
  EXPECT_EQ(messages_.shown[0].text,
            std::u16string(kUnexpected) + u"CSVファイルに空でない行が一つもありません。");
  EXPECT_EQ(ReadBytes(Output()), "earlier output");
  EXPECT_THAT(ProgramFolderEntries(), ElementsAre("tmp.txt"));
  EXPECT_THAT(viewer_.opened, IsEmpty());
}

// The endings vary on purpose: a lone "\r" after two "\r\n", bare "\n", and a byte order mark with
// nothing or only empty lines behind it. None of them may count as data.
INSTANTIATE_TEST_SUITE_P(
    Csv, GenerationWithoutData,
    ::testing::Values(NoticeCase{"NoLines", ""}, NoticeCase{"OnlyEmptyLines", "\r\n\r\n\r"},
                      NoticeCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF"},
                      NoticeCase{"AByteOrderMarkAndEmptyLines", "\xEF\xBB\xBF\r\n\r\n"},
                      NoticeCase{"OnlyEmptyLfLines", "\n\n"}),
    test_support::CaseName());

// A CSV that is tmp.txt itself, by its name, a hard link or a symbolic link: the events would
// take its place.
TEST_F(GenerationRun, ACsvThatIsTheOutputFileIsRefusedAndKept) {
  const std::string csv = "a\r\nb\r\n";
  // The arrangements are functions, run one at a time in the loop, because each needs tmp.txt to
  // be absent when it starts: creating a link fails if its name is already taken.
  const struct {
    const char* name;
    std::function<std::filesystem::path()> arrange;
  } cases[] = {
      {"TheOutputItself", [&] { return Csv(csv, "program/tmp.txt"); }},
      {"AHardLinkToIt",
       [&] {
         // The output becomes a second name for data.csv. The paths differ, so comparing them as
         // text would not find that the file is the same.
         std::filesystem::create_hard_link(Csv(csv), Output());
         return dir_ / "data.csv";
       }},
#ifndef _WIN32
      // (The standard library of the Windows build makes no symbolic links.)
      {"TheOutputIsALinkToIt",
       [&] {
         // Here the output is the link and the CSV the real file, so the match shows only when the
         // link is followed.
         std::filesystem::create_symlink(Csv(csv), Output());
         return dir_ / "data.csv";
       }},
#endif
  };
  for (const auto& c : cases) {
    // Clears away what the previous case left. For a hard or symbolic link this takes the name
    // tmp.txt alone and leaves data.csv in place.
    std::filesystem::remove(Output());
    messages_.shown.clear();
    const std::filesystem::path path = c.arrange();
    const auto outcome = Run(Input(u"9000", u"#1#", path));
    EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kWarning) << c.name;
    EXPECT_THAT(
        messages_.shown,
        ElementsAre(ShownMessage{MessageKind::kWarning, u"CSVファイルと出力ファイルが同じです。"}))
        << c.name;
    EXPECT_EQ(ReadBytes(path), csv) << c.name;
    EXPECT_THAT(viewer_.opened, IsEmpty()) << c.name;
  }
}

#ifndef _WIN32
// A path the system cannot look at is no missing file: the notice gives the reason. (On Windows
// a name too long for any file is no file, and the standard library makes no symbolic links.)
TEST_F(GenerationRun, ACsvPathThatCannotBeLookedAtIsReportedWithItsReason) {
  WriteBytes(Output(), "earlier output");
  // 304 characters with the ending, more than the 255 bytes that common file systems allow for one
  // name.
  const std::filesystem::path too_long = dir_ / (std::string(300, 'a') + ".csv");
  // The link's target is relative to its own folder, so it points to itself and following it ends
  // in ELOOP.
  std::filesystem::create_symlink("loop.csv", dir_ / "loop.csv");
  const struct {
    std::filesystem::path csv;
    std::u16string reason;
  } cases[] = {
      {too_long, reason::kNameTooLong},
      {dir_ / "loop.csv", SystemReason(ELOOP)},
  };
  for (const auto& c : cases) {
    messages_.shown.clear();
    const auto outcome = Run(Input(u"9000", u"#1#", c.csv));
    EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kNotice);
    EXPECT_THAT(
        messages_.shown,
        ElementsAre(ShownMessage{MessageKind::kNotice,
                                 kUnexpected + (u"「" + PathText(c.csv) +
                                                u"」を開けませんでした（" + c.reason + u"）")}));
  }
  EXPECT_EQ(ReadBytes(Output()), "earlier output");
}
#endif  // _WIN32

TEST_F(GenerationRun, AnOutputFolderThatCannotBeWrittenIsAnUnexpectedError) {
  // As root a read-only folder is still writable, so make the failures real in other ways.
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  // Written once and outside the program folder, so it is still there after the second case has
  // removed that folder.
  const auto csv = Csv("a");
  // The order counts: the second case replaces the whole program folder with a file, after which
  // the first could not make its folder there. The check after the loop also relies on that file
  // being the last thing arranged.
  const Case cases[] = {
      {"FolderNamedTmpTxt",
       [&] {
         std::filesystem::remove_all(Output());
         std::filesystem::create_directory(Output());
       }},
      {"ProgramFolderIsAFile",
       [&] {
         std::filesystem::remove_all(dir_ / "program");
         WriteBytes(dir_ / "program", "not a folder");
       }},
  };
  for (const Case& c : cases) {
    c.arrange();
    messages_.shown.clear();
    const auto outcome = Run(Input(u"9000", u"#1#", csv));
    EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kNotice) << c.name;
    ASSERT_EQ(messages_.shown.size(), 1u) << c.name;
    EXPECT_EQ(messages_.shown[0].kind, MessageKind::kNotice) << c.name;
    EXPECT_TRUE(messages_.shown[0].text.starts_with(kUnexpected)) << c.name;
    EXPECT_THAT(viewer_.opened, IsEmpty()) << c.name;
  }
  EXPECT_EQ(ReadBytes(dir_ / "program"), "not a folder");
}

TEST_F(GenerationRun, ALineWarningWinsOverAnOutputThatCannotBeWritten) {
  GenerationServices services{messages_, viewer_, folder_};
  // Calls RunGeneration directly to give it an output path of its own, in a folder "gone" that is
  // not created here. The first two lines are good, so the run has events to write before the
  // third line, with two fields for #1#, brings the warning.
  RunGeneration(Input(u"9000", u"#1#", Csv("a\r\nb\r\nc,d")), services, dir_ / "gone" / "tmp.txt");
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{
                  MessageKind::kWarning,
                  u"最大置換番号#1#　と　CSVファイル3行目の項目数2が一致していません。\r\n"
                  u"読込を中止します。"}));
}

// A folder where tmp.txt should be is no file to replace: said before the CSV file is read, so
// even a line that would stop the run gives no warning.
TEST_F(GenerationRun, AFolderNamedTmpTxtIsRefusedBeforeTheCsvFileIsRead) {
  std::filesystem::create_directory(Output());
  // The same three lines as in the test before, with the opposite result: there the warning wins
  // over the output's trouble, here the notice about the folder comes first and is the only
  // message.
  Run(Input(u"9000", u"#1#", Csv("a\r\nb\r\nc,d")));
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{MessageKind::kNotice,
                                       kUnexpected + (u"「" + PathText(Output()) +
                                                      u"」は通常のファイルではありません。")}));
  EXPECT_TRUE(std::filesystem::is_directory(Output()));
  EXPECT_THAT(viewer_.opened, ::testing::IsEmpty());
}

#ifndef _WIN32
// A full disk made real by a file-size limit, in a child process (fork, setrlimit).
TEST_F(GenerationRun, ADiskThatFillsKeepsTheEarlierOutput) {
  WriteBytes(Output(), "earlier output");
  std::string csv;
  // Each event takes 36 bytes, so 2000 of them need about 72,000, far over the limit of 8192. The
  // CSV itself is larger than the limit too, which is why it is written before the limit applies.
  for (int i = 0; i < 2000; ++i) csv += "some field text\r\n";
  const auto csv_path = Csv(csv);
  // What the run records in messages_ and viewer_ stays in the child process, so those checks are
  // made inside and come back as one bool. Files are shared, so the parent can check them
  // afterwards.
  EXPECT_TRUE(test_support::RunWithFileSizeLimit(8192, [&] {
    const auto outcome = Run(Input(u"0", u"#1#", csv_path));
    return outcome.kind == GenerationOutcome::Kind::kNotice && messages_.shown.size() == 1 &&
           messages_.shown[0].text.starts_with(kUnexpected) && viewer_.opened.empty();
  })) << "the full disk was not reported as an unexpected error";
  EXPECT_EQ(ReadBytes(Output()), "earlier output");
  EXPECT_THAT(ProgramFolderEntries(), ElementsAre("tmp.txt"));
}

// Blocks after the first are written while later lines are read: a write that fails there
// must give the same outcome as one that fails at once, a later line's warning included.
TEST_F(GenerationRun, ADiskThatFillsAfterSomeBlocksGivesTheSameOutcome) {
  struct Case {
    std::string last_line;
    MessageKind kind;
    std::u16string message_start;
  };
  // Both cases have 1500 good lines and differ in the 1501st. With "v" the failed write is what
  // gets reported; with "a,b" the run must go on reading after the failure to reach the line whose
  // warning takes its place.
  const Case cases[] = {
      {"v", MessageKind::kNotice, kUnexpected},
      {"a,b", MessageKind::kWarning, u"最大置換番号#1#　と　CSVファイル1501行目の項目数2"},
  };
  // About 6000 bytes per event, so the 3 MiB limit is met after some 520 of the 1500 lines, well
  // past the first block and long before the last line.
  const std::u16string event_template = std::u16string(3000, u'あ') + u"#1#";
  for (const Case& c : cases) {
    WriteBytes(Output(), "earlier output");
    std::string csv;
    for (int i = 0; i < 1500; ++i) csv += "v\r\n";
    csv += c.last_line + "\r\n";
    const auto csv_path = Csv(csv);
    messages_.shown.clear();
    EXPECT_TRUE(test_support::RunWithFileSizeLimit(
        3 << 20,
        [&] {
          Run(Input(u"0", event_template, csv_path));
          return messages_.shown.size() == 1 && messages_.shown[0].kind == c.kind &&
                 messages_.shown[0].text.starts_with(c.message_start) && viewer_.opened.empty();
        }))
        << "last line " << c.last_line;
    EXPECT_EQ(ReadBytes(Output()), "earlier output");
    EXPECT_THAT(ProgramFolderEntries(), ElementsAre("tmp.txt"));
  }
}
#endif  // _WIN32

// The viewer is started after tmp.txt is in place, so its failure turns the outcome into a notice
// but leaves the new output complete.
TEST_F(GenerationRun, AViewerThatCannotStartIsAnUnexpectedErrorAfterWriting) {
  viewer_.failure = u"no editor";
  const auto outcome = Run(Input(u"9000", u"#1#", Csv("a")));
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kNotice);
  EXPECT_THAT(
      messages_.shown,
      ElementsAre(ShownMessage{MessageKind::kNotice, std::u16string(kUnexpected) + u"no editor"}));
  EXPECT_EQ(ReadBytes(Output()), "\r\nCE_9000 { \r\na\r\n}\r\n\r\n\r\n");
}

TEST_F(GenerationRun, AnOutputFolderThatCannotBeFoundIsAnUnexpectedError) {
  // Makes the lookup of the program folder fail, so there is no place for tmp.txt; the fake's text
  // must appear behind the usual opening.
  folder_.failure = u"unknown";
  Run(Input(u"9000", u"#1#", Csv("a")));
  EXPECT_THAT(messages_.shown, ElementsAre(ShownMessage{MessageKind::kNotice,
                                                        std::u16string(kUnexpected) + u"unknown"}));
}

#ifndef _WIN32
// Reading a FIFO would wait for a writer for ever. (Windows has none in its file system.)
TEST_F(GenerationRun, AFifoIsNoCsvFile) {
  // An ASSERT, since without the FIFO the path would be a missing file, give the same warning and
  // let the test pass for the wrong reason.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.csv").c_str(), 0600), 0);
  WriteBytes(Output(), "earlier output");
  Run(Input(u"9000", u"#1#", dir_ / "fifo.csv"));
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{MessageKind::kWarning, u"CSVファイルが存在しません"}));
  EXPECT_EQ(ReadBytes(Output()), "earlier output");
}
#endif  // _WIN32

}  // namespace
}  // namespace mogurappa
