// SPDX-License-Identifier: MIT

// The generation run on CSV files as today's tools save them: UTF-8 with or without the
// byte-order mark, LF line ends, and files whose format shows only towards their end. Large
// enough for the reader to take several blocks, with the assembler's fast path at work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generation/generation_run.h"
#include "platform/cp932.h"
#include "platform/text_format.h"
#include "platform/unicode.h"
#include "support/fake_services.h"
#include "support/printing.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

using test_support::FakeMessages;
using test_support::FakeOutputFolder;
using test_support::FakeViewer;
using test_support::PathText;
using test_support::ReadBytes;
using test_support::ShownMessage;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CsvFormatRun : public ::testing::Test {
 protected:
  CsvFormatRun() : folder_(dir_.path()) {}

  // The run on the bytes as a CSV file, comma-separated; tmp.txt's bytes, or empty.
  std::string Run(const std::u16string& event_template, const std::string& csv,
                  OutputEncoding encoding = OutputEncoding::kCp932) {
    WriteBytes(dir_ / "data.csv", csv);
    messages_.shown.clear();
    std::filesystem::remove(dir_ / "tmp.txt");
    GenerationServices services{messages_, viewer_, folder_};
    RunGeneration({u"100", event_template, PathText(dir_ / "data.csv"), true, false}, services, {},
                  encoding);
    return std::filesystem::exists(dir_ / "tmp.txt") ? ReadBytes(dir_ / "tmp.txt") : "";
  }

  TempDir dir_;
  FakeMessages messages_;
  FakeViewer viewer_;
  FakeOutputFolder folder_;
};

std::u16string Digits(std::size_t n) { return Utf8ToUtf16(std::to_string(n)); }

// 3,000 lines of 99 fields, each field Japanese, ASCII, digits or a "#" and code page 932's own
// characters (①, ～, 髙, half-width kana), empty lines and empty fields among them.
std::u16string Table(std::u16string_view line_end) {
  static const std::u16string kWords[] = {u"東京都", u"ｱｲｳ", u"①～髙", u"abc", u"",
                                          u"12",     u"#",   u"x#3#",  u"名前"};
  std::u16string text;
  for (std::size_t line = 0; line < 3000; ++line) {
    if (line % 500 == 7) text += line_end;
    for (std::size_t field = 0; field < 99; ++field) {
      if (field > 0) text += u',';
      text += kWords[(line + field) % std::size(kWords)];
      if (field == 0) text += Digits(line);
    }
    text += line_end;
  }
  return text;
}

std::u16string NinetyNinePlaceholders() {
  std::u16string event_template;
  for (int k = 1; k <= 99; ++k)
    event_template += u"項目" + Digits(k) + u"=#" + Digits(k) + u"#\r\n";
  return event_template;
}

TEST_F(CsvFormatRun, TheSameTableInEveryFormatGivesTheSameEvents) {
  const std::u16string event_template = NinetyNinePlaceholders();
  // As the program's users have always saved it, on Windows: code page 932, CR LF.
  const std::string reference = Run(event_template, EncodeCp932(Table(u"\r\n")));
  ASSERT_THAT(messages_.shown, IsEmpty());
  ASSERT_TRUE(
      reference.starts_with(EncodeCp932(u"\r\nCE_0100 { \r\n項目1=東京都0\r\n項目2=ｱｲｳ\r\n")));

  const std::string mark(kUtf8Mark);
  const struct {
    const char* name;
    std::string csv;
  } formats[] = {
      {"code page 932, LF", EncodeCp932(Table(u"\n"))},
      {"UTF-8, LF", Utf16ToUtf8(Table(u"\n"))},
      {"UTF-8, CR LF", Utf16ToUtf8(Table(u"\r\n"))},
      {"UTF-8 with the mark, CR LF", mark + Utf16ToUtf8(Table(u"\r\n"))},
      {"UTF-8 with the mark, LF", mark + Utf16ToUtf8(Table(u"\n"))},
  };
  for (const auto& format : formats) {
    EXPECT_EQ(Run(event_template, format.csv), reference) << format.name;
    EXPECT_THAT(messages_.shown, IsEmpty()) << format.name;
  }
}

std::string Event(int number, const std::string& body) {
  std::string digits = std::to_string(number);
  digits.insert(0, 4 - digits.size(), '0');
  return "CE_" + digits + " { \r\n" + body + "\r\n}\r\n\r\n\r\n";
}

// For a Linux desktop the events are UTF-8: the characters of the code page 932 file, in blocks
// of the writer that may end anywhere between two events.
TEST_F(CsvFormatRun, TheUtf8OutputHoldsTheCharactersOfTheCodePage932Output) {
  const std::u16string event_template = NinetyNinePlaceholders() + u"〜∥";
  const std::string csv = EncodeCp932(Table(u"\r\n"));
  const std::string cp932 = Run(event_template, csv);
  ASSERT_THAT(messages_.shown, IsEmpty());
  EXPECT_EQ(Run(event_template, csv, OutputEncoding::kUtf8), Utf16ToUtf8(DecodeCp932(cp932)));
}

// The encoding is a rule about the whole file, which the run learns here only at the last line;
// it then starts again from the first.
TEST_F(CsvFormatRun, AFileThatIsUtf8UpToItsLastLineIsCodePage932FromItsFirst) {
  std::string utf8_line;
  for (int i = 0; i < 60; ++i) utf8_line += "\xE6\x9D\xB1\xE4\xBA\xAC";  // 東京 in UTF-8
  const std::string cp932_line = "\x93\x8c\x8b\x9e";                     // 東京 in code page 932
  std::string csv;
  // Read as code page 932, the UTF-8 bytes are characters that come back as they were.
  std::string expected = "\r\n";
  // Past the reader's first blocks, so that the run is well under way as UTF-8.
  int line = 0;
  for (; csv.size() < (2u << 20); ++line) {
    csv += utf8_line + "\r\n";
    expected += Event(100 + line, utf8_line);
  }
  csv += cp932_line + "\r\n";
  expected += Event(100 + line, cp932_line);
  EXPECT_EQ(Run(u"#1#", csv), expected);
  EXPECT_THAT(messages_.shown, IsEmpty());
}

// A file without CR has its lines end at LF, until a CR shows that it is not such a file: then
// the whole of it is read by the other rule, and a warning it would give by the first is not
// shown.
TEST_F(CsvFormatRun, OneCrAnywhereCutsTheWholeFileAtCrOnly) {
  std::string lf_lines;
  std::size_t lines = 0;
  for (; lf_lines.size() < (2u << 20); ++lines) lf_lines += "a,b\n";
  const struct {
    const char* name;
    std::string csv;
    std::u16string warning;
  } cases[] = {
      // Read at LF, every line would pass.
      {"AfterLinesThatPass", lf_lines + "c\r",
       u"最大置換番号#2#　と　CSVファイル1行目の項目数" + Digits(lines + 1) +
           u"が一致していません。\r\n読込を中止します。"},
      // Read at LF, line 2 would be refused at once.
      {"AfterALineThatWouldBeRefused", "a,b\na,b,c\n" + lf_lines + "\r",
       u"最大置換番号#2#　と　CSVファイル1行目の項目数" + Digits(lines + 4) +
           u"が一致していません。\r\n読込を中止します。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(u"#1#=#2#", c.csv), "") << c.name;
    EXPECT_THAT(messages_.shown, ElementsAre(ShownMessage{MessageKind::kWarning, c.warning}))
        << c.name;
  }
}

std::string Fixture(const char* name) {
  return ReadBytes(std::filesystem::path(MOGURAPPA_LIBREOFFICE_FIXTURES) / name);
}

// A table as LibreOffice Calc exports it (libreoffice/make-fixtures): Shift_JIS or UTF-8 without
// the mark, both with LF line ends.
TEST_F(CsvFormatRun, LibreOfficeExportsGiveTheEventsOfTheTableSavedOnWindows) {
  const std::u16string event_template = u"名前=#1#\r\n住所=#2#\r\n番号=#3#";
  const std::string reference = Run(event_template, Fixture("table-cp932-crlf.csv"));
  ASSERT_THAT(messages_.shown, IsEmpty());
  EXPECT_TRUE(reference.starts_with(
      "\r\n" + Event(100, EncodeCp932(u"名前=髙橋\r\n住所=東京都千代田区①－２\r\n番号=1"))));
  for (const char* name : {"table-sjis.csv", "table-utf8.csv"}) {
    EXPECT_EQ(Run(event_template, Fixture(name)), reference) << name;
    EXPECT_THAT(messages_.shown, IsEmpty()) << name;
  }
}

// One column with LF line ends, three lines: three events, not one of all of them.
TEST_F(CsvFormatRun, OneColumnWithLfLineEndsGivesOneEventALine) {
  EXPECT_EQ(Run(u"名前=#1#", Utf16ToUtf8(u"東京都\n大阪府\n髙橋\n")),
            "\r\n" + Event(100, EncodeCp932(u"名前=東京都")) +
                Event(101, EncodeCp932(u"名前=大阪府")) + Event(102, EncodeCp932(u"名前=髙橋")));
  EXPECT_THAT(messages_.shown, IsEmpty());
}

}  // namespace
}  // namespace mogurappa
