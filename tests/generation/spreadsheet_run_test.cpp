// SPDX-License-Identifier: MIT

// A spreadsheet chosen as the CSV file goes through the same run as its lines would: the same
// checks, numbers, events, "?" notice and output, with every cell whole (a comma, a tab, a line
// break) where a CSV export would have cut it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generation/generation_run.h"
#include "generation/placeholders.h"
#include "platform/unicode.h"
#include "spreadsheet/spreadsheet.h"
#include "support/printing.h"
#include "support/run_fixture.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "text/cp932.h"

namespace mogurappa {
namespace {

using test_support::PathText;
using test_support::ReadBytes;
using test_support::ShownMessage;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(MOGURAPPA_SPREADSHEET_FIXTURES) / name;
}

constexpr char16_t kTemplate[] = u"A=#1#\r\nB=#2#\r\nC=#3#";

// The rows as the reader gives them.
class Rows : public SheetRowSink {
 public:
  bool Row(std::int64_t number, std::span<const std::string> cells) override {
    rows.emplace_back(number, std::vector<std::string>(cells.begin(), cells.end()));
    return true;
  }
  std::vector<std::pair<std::int64_t, std::vector<std::string>>> rows;
};

// What the literal passes make of the rows: the events of lines 1 to the last, each row's fields
// padded to `count`.
std::u16string ExpectedText(const std::filesystem::path& sheet, int start, int count) {
  Rows rows;
  EXPECT_EQ(ReadSpreadsheet(sheet, rows).kind, SheetReading::Kind::kRead);
  std::u16string text = u"\r\n";
  std::int64_t last = 0;
  for (const auto& [number, cells] : rows.rows) {
    for (std::int64_t k = last + 1; k < number; ++k) text += u"\r\n";
    last = number;
    std::vector<std::u16string> fields(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < cells.size(); ++k) fields[k] = Utf8ToUtf16(cells[k]);
    text += ExpandEvent(kTemplate, static_cast<int>(start + number - 1), fields, count) + u"\r\n";
  }
  return text;
}

class SpreadsheetRun : public test_support::RunFixture {
 protected:
  using RunFixture::Run;

  GenerationOutcome Run(const std::filesystem::path& sheet, std::u16string start = u"9000",
                        std::u16string event_template = kTemplate,
                        OutputEncoding encoding = OutputEncoding::kCp932) {
    GenerationInput input = Input(std::move(start), std::move(event_template), sheet);
    // Neither delimiter option: a spreadsheet's cells are cut already.
    input.comma_selected = false;
    return Run(input, encoding);
  }
};

TEST_F(SpreadsheetRun, EveryRowIsTheEventOfItsLineWithEveryCellWhole) {
  for (const char* file : {"cells.xlsx", "cells.ods"}) {
    SCOPED_TRACE(file);
    messages_.shown.clear();
    viewer_.opened.clear();
    const GenerationOutcome outcome = Run(Fixture(file));
    ASSERT_EQ(outcome.kind, GenerationOutcome::Kind::kWritten) << Utf16ToUtf8(outcome.message);
    // 𠮷 twice and 鷗 twice, in column A and B of rows 6 and 7.
    const std::u16string lost = u"「?」にした文字が 4 個あります（最初は 6 行目の「𠮷」）。";
    EXPECT_THAT(messages_.shown, ElementsAre(ShownMessage{MessageKind::kNotice, lost}));
    EXPECT_THAT(viewer_.opened, ElementsAre(Output()));
    const std::string written = ReadBytes(Output());
    EXPECT_EQ(written, EncodeCp932(ExpectedText(Fixture(file), 9000, 3)));
    for (const char16_t* event :
         {u"CE_9001 { \r\nA=カンマ\r\nB=東京都,千代田区\r\nC=\r\n}\r\n",
          u"CE_9004 { \r\nA=改行\r\nB=一行目\r\n二行目\r\nC=\r\n}\r\n",
          u"CE_9005 { \r\nA=?\r\nB=?野家\r\nC=\r\n}\r\n",
          u"}\r\n\r\n\r\n\r\nCE_9032 { \r\nA=三列目\r\nB=二\r\nC=三\r\n}\r\n"}) {
      EXPECT_THAT(written, HasSubstr(EncodeCp932(event)));
    }
  }
}

TEST_F(SpreadsheetRun, WritesTheSameCharactersInUtf8) {
  const GenerationOutcome outcome =
      Run(Fixture("cells.xlsx"), u"9000", kTemplate, OutputEncoding::kUtf8);
  ASSERT_EQ(outcome.kind, GenerationOutcome::Kind::kWritten);
  std::string expected;
  AppendCp932AsUtf8(EncodeCp932(ExpectedText(Fixture("cells.xlsx"), 9000, 3)), expected);
  EXPECT_EQ(ReadBytes(Output()), expected);
}

// The warnings of a CSV file of the same lines, and nothing written: every row has the sheet's
// widest count, so the first row with a value is the one named.
TEST_F(SpreadsheetRun, ChecksAreThoseOfItsLines) {
  const struct {
    const char* name;
    const char* file;
    std::u16string start;
    std::u16string event_template;
    std::u16string warning;
  } kCases[] = {
      {"fewer placeholders than columns", "cells.ods", u"9000", u"#1##2#",
       u"最大置換番号#2#　と　CSVファイル1行目の項目数3が一致していません。\r\n読込を中止します。"},
      {"more placeholders than columns", "cells.xlsx", u"9000", u"#1##2##3##4#",
       u"最大置換番号#4#　と　CSVファイル1行目の項目数3が一致していません。\r\n読込を中止します。"},
      {"past 9999", "cells.xlsx", u"9990", kTemplate,
       u"11行目の作業時に条件イベント番号が9999を超えてしまいました。作業を中止します。"},
      {"a format whose text is not made", "unlisted-format.xlsx", u"0", kTemplate,
       u"Sheet1のC5の表示形式は読めません。CSVファイルとして保存してから指定してください。"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    WriteBytes(Output(), "earlier");
    const GenerationOutcome outcome = Run(Fixture(c.file), c.start, c.event_template);
    EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kWarning);
    EXPECT_THAT(messages_.shown, ElementsAre(ShownMessage{MessageKind::kWarning, c.warning}));
    EXPECT_EQ(ReadBytes(Output()), "earlier");
    EXPECT_THAT(ProgramFolderEntries(), ElementsAre("tmp.txt"));
    EXPECT_THAT(viewer_.opened, IsEmpty());
  }
}

TEST_F(SpreadsheetRun, AnUnreadableSpreadsheetIsTheUnexpectedErrorNotice) {
  const std::string cells = ReadBytes(Fixture("cells.xlsx"));
  WriteBytes(dir_ / "book.xlsx", cells.substr(0, cells.size() - 100));
  WriteBytes(Output(), "earlier");
  const GenerationOutcome outcome = Run(dir_ / "book.xlsx");
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kNotice);
  EXPECT_EQ(outcome.message,
            std::u16string(test_support::kUnexpected) + u"「" + PathText(dir_ / "book.xlsx") +
                u"」を読めません。ファイルが壊れています（zip 形式として読めません）。");
  EXPECT_EQ(ReadBytes(Output()), "earlier");
  EXPECT_THAT(viewer_.opened, IsEmpty());
}

// The assembler gets a row's fields joined at U+0001; a cell holding that character itself (Excel
// writes it as _x0001_) makes its event by the literal passes, with its lost characters counted
// and named all the same.
TEST_F(SpreadsheetRun, ACellHoldingTheJointIsStillOneField) {
  WriteBytes(dir_ / "book.xlsx",
             test_support::WorkbookBytes(
                 "<row><c t=\"inlineStr\"><is><t>a_x0001_b</t></is></c><c t=\"inlineStr\"><is>"
                 "<t>鷗</t></is></c></row><row><c t=\"inlineStr\"><is><t>x</t></is></c>"
                 "<c t=\"inlineStr\"><is><t>𠮷</t></is></c></row>"));
  for (const OutputEncoding encoding : {OutputEncoding::kCp932, OutputEncoding::kUtf8}) {
    messages_.shown.clear();
    const GenerationOutcome outcome = Run(dir_ / "book.xlsx", u"1", u"#1#=#2#", encoding);
    ASSERT_EQ(outcome.kind, GenerationOutcome::Kind::kWritten) << Utf16ToUtf8(outcome.message);
    EXPECT_THAT(
        messages_.shown,
        ElementsAre(ShownMessage{MessageKind::kNotice,
                                 u"「?」にした文字が 2 個あります（最初は 1 行目の「鷗」）。"}));
    const std::string events =
        "\r\nCE_0001 { \r\na\x01"
        "b=?\r\n}\r\n\r\n\r\nCE_0002 { \r\nx=?\r\n}\r\n\r\n\r\n";
    EXPECT_EQ(ReadBytes(Output()), events);  // ASCII alike in both encodings
  }
}

// U+F8F3 is what Windows makes of the byte FF of code page 932, which is also the byte the events
// mark a lost character with: in a cell, alone or beside the joint, it is written as that byte (or
// its UTF-8) and never counted as lost.
TEST_F(SpreadsheetRun, TheCharacterOfByteFfIsKeptAndNotCountedAsLost) {
  WriteBytes(dir_ / "book.xlsx",
             test_support::WorkbookBytes(
                 "<row><c t=\"inlineStr\"><is><t>a\uF8F3</t></is></c><c t=\"inlineStr\"><is>"
                 "<t>鷗</t></is></c></row><row><c t=\"inlineStr\"><is><t>_x0001_\uF8F3</t></is>"
                 "</c><c t=\"inlineStr\"><is><t>y</t></is></c></row>"));
  const struct {
    OutputEncoding encoding;
    const char* character;
  } kCases[] = {{OutputEncoding::kCp932, "\xFF"}, {OutputEncoding::kUtf8, "\xEF\xA3\xB3"}};
  for (const auto& c : kCases) {
    messages_.shown.clear();
    const GenerationOutcome outcome = Run(dir_ / "book.xlsx", u"1", u"#1#=#2#", c.encoding);
    ASSERT_EQ(outcome.kind, GenerationOutcome::Kind::kWritten) << Utf16ToUtf8(outcome.message);
    EXPECT_THAT(
        messages_.shown,
        ElementsAre(ShownMessage{MessageKind::kNotice,
                                 u"「?」にした文字が 1 個あります（最初は 1 行目の「鷗」）。"}));
    const std::string ff = c.character;
    EXPECT_EQ(ReadBytes(Output()), "\r\nCE_0001 { \r\na" + ff +
                                       "=?\r\n}\r\n\r\n\r\nCE_0002 { \r\n\x01" + ff +
                                       "=y\r\n}\r\n\r\n\r\n");
  }
}

}  // namespace
}  // namespace mogurappa
