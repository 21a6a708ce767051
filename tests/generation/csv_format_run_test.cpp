// SPDX-License-Identifier: MIT

// The generation run on CSV files as today's tools save them: UTF-8 with or without the
// byte-order mark, UTF-16 with it, any line ends, and files whose format shows only towards their
// end. Large enough for the reader to take several blocks, with the assembler's fast path at work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "generation/event_assembler.h"
#include "generation/generation_run.h"
#include "platform/unicode.h"
#include "support/cp932_windows_table.h"
#include "support/printing.h"
#include "support/run_fixture.h"
#include "support/temp_dir.h"
#include "support/utf16_file.h"
#include "text/cp932.h"
#include "text/text_format.h"

namespace mogurappa {
namespace {

using test_support::ReadBytes;
using test_support::ShownMessage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CsvFormatRun : public test_support::RunFixture {
 protected:
  // The run on the bytes as a CSV file, comma-separated or tab-separated; tmp.txt's bytes, or
  // empty.
  std::string Run(const std::u16string& event_template, const std::string& csv,
                  OutputEncoding encoding = OutputEncoding::kCp932, bool tab = false) {
    messages_.shown.clear();
    std::filesystem::remove(Output());
    GenerationInput input = Input(u"100", event_template, Csv(csv));
    input.comma_selected = !tab;
    input.tab_selected = tab;
    RunFixture::Run(input, encoding);
    return std::filesystem::exists(Output()) ? ReadBytes(Output()) : "";
  }
};

std::u16string Digits(std::size_t n) { return Utf8ToUtf16(std::to_string(n)); }

// Lines ended alike, or in turn by CR LF, a lone LF and a lone CR, as a file that another tool
// has added lines to (never a CR before a line that starts with LF: that is one CR LF).
enum class LineEnds { kCrLf, kLf, kCr, kMixed };

class LineEnder {
 public:
  explicit LineEnder(LineEnds ends) : ends_(ends) {}
  std::u16string_view Next() {
    static constexpr std::u16string_view kInTurn[] = {u"\r\n", u"\n", u"\r"};
    switch (ends_) {
      case LineEnds::kCrLf:
        return u"\r\n";
      case LineEnds::kLf:
        return u"\n";
      case LineEnds::kCr:
        return u"\r";
      case LineEnds::kMixed:
        break;
    }
    return kInTurn[count_++ % 3];
  }

 private:
  LineEnds ends_;
  std::size_t count_ = 0;
};

// Japanese, ASCII, digits or a "#" and code page 932's own characters (①, ～, 髙, half-width
// kana); and signs and Latin letters of two bytes in UTF-8 that code page 932 holds too.
const std::vector<std::u16string> kJapanese = {u"東京都", u"ｱｲｳ", u"①～髙", u"abc", u"",
                                               u"12",     u"#",   u"x#3#",  u"名前"};
const std::vector<std::u16string> kTwoByteSigns = {u"×",  u"10°", u"±1", u"§",   u"",
                                                   u"12", u"#",   u"¶÷", u"x#3#"};

// Lines of 99 fields of the words, empty lines and empty fields among them.
std::u16string Table(LineEnds ends = LineEnds::kCrLf,
                     const std::vector<std::u16string>& words = kJapanese,
                     std::size_t lines = 3000) {
  LineEnder ender(ends);
  std::u16string text;
  for (std::size_t line = 0; line < lines; ++line) {
    if (line % 500 == 7) text += ender.Next();
    for (std::size_t field = 0; field < 99; ++field) {
      if (field > 0) text += u',';
      text += words[(line + field) % words.size()];
      if (field == 0) text += Digits(line);
    }
    text += ender.Next();
  }
  return text;
}

std::u16string NinetyNinePlaceholders() {
  std::u16string event_template;
  for (int k = 1; k <= 99; ++k)
    event_template += u"項目" + Digits(k) + u"=#" + Digits(k) + u"#\r\n";
  return event_template;
}

TEST_F(CsvFormatRun, TheSameTableInEveryFormatAndWithEveryLineEndsGivesTheSameEvents) {
  const std::u16string event_template = NinetyNinePlaceholders();
  const struct {
    const char* name;
    std::string (*file)(const std::u16string& text);
  } formats[] = {
      {"code page 932", [](const std::u16string& t) { return EncodeCp932(t); }},
      {"UTF-8", [](const std::u16string& t) { return Utf16ToUtf8(t); }},
      {"UTF-8 with the mark",
       [](const std::u16string& t) { return std::string(kUtf8Mark) + Utf16ToUtf8(t); }},
      {"UTF-16LE", [](const std::u16string& t) { return test_support::Utf16File(t); }},
      {"UTF-16BE", [](const std::u16string& t) { return test_support::Utf16File(t, true); }},
  };
  const struct {
    const char* name;
    LineEnds ends;
  } line_ends[] = {{"CR LF", LineEnds::kCrLf},
                   {"LF", LineEnds::kLf},
                   {"CR", LineEnds::kCr},
                   {"mixed", LineEnds::kMixed}};
  // Enough lines for the reader's blocks to end inside some of them; where every event is made
  // by the literal passes, which are only slower, the reading is the same and fewer will do.
  constexpr std::size_t kLines = EventAssembler::kLiteralPassesOnly ? 150 : 800;
  for (const auto* words : {&kJapanese, &kTwoByteSigns}) {
    // As the program's users have always saved it, on Windows: code page 932, CR LF.
    const std::string reference =
        Run(event_template, EncodeCp932(Table(LineEnds::kCrLf, *words, kLines)));
    ASSERT_THAT(messages_.shown, IsEmpty());
    ASSERT_TRUE(reference.starts_with(EncodeCp932(u"\r\nCE_0100 { \r\n項目1=" + (*words)[0] +
                                                  u"0\r\n項目2=" + (*words)[1] + u"\r\n")));
    for (const auto& format : formats) {
      for (const auto& ends : line_ends) {
        EXPECT_EQ(Run(event_template, format.file(Table(ends.ends, *words, kLines))), reference)
            << format.name << ", " << ends.name << ", " << Utf16ToUtf8((*words)[0]);
        EXPECT_THAT(messages_.shown, IsEmpty()) << format.name << ", " << ends.name;
      }
    }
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
  const std::string csv = EncodeCp932(Table());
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

// The lines of a UTF-8 reading find for themselves what is no UTF-8, at their own line rather
// than when the block that holds it is read: in the first line, in the last one several blocks
// in, or cut at the very end; in either output. The file is code page 932 from its first line
// all the same, and a line in front of the one that is no UTF-8 warns as it would in code page
// 932, with nothing written.
TEST_F(CsvFormatRun, BytesThatAreNoUtf8AtAnyLineMakeTheFileCodePage932FromItsFirst) {
  std::string utf8_line;
  for (int i = 0; i < 20; ++i) utf8_line += "\xE6\x9D\xB1\xE4\xBA\xAC";  // 東京 in UTF-8
  utf8_line += ",x";
  // Code page 932 characters each, that are no UTF-8: 東京, a lead byte and one continuation
  // byte, an overlong form.
  const std::string endings[] = {"\x93\x8c\x8b\x9e", "\xE3\x81", "\xC0\xAF"};
  enum class Where { kFirstLine, kLastLine, kVeryEnd };
  for (const std::string& ending : endings) {
    ASSERT_EQ(DecodeCp932(ending).find(u'\uFFFD'), std::u16string::npos);
    for (const Where where : {Where::kFirstLine, Where::kLastLine, Where::kVeryEnd}) {
      std::vector<std::string> lines;
      std::size_t size = 0;
      for (; size < (1u << 20); size += utf8_line.size() + 2) lines.push_back(utf8_line);
      if (where == Where::kFirstLine) {
        lines.front() += ending;
      } else {
        lines.push_back(ending + ",x");
      }
      std::string csv;
      std::string expected = "\r\n";
      for (std::size_t k = 0; k < lines.size(); ++k) {
        csv += lines[k];
        if (where != Where::kVeryEnd || k + 1 < lines.size()) csv += "\r\n";
        expected += Event(100 + static_cast<int>(k), EncodeCp932(DecodeCp932(lines[k])));
      }
      const auto name = [&] {
        return std::to_string(static_cast<int>(where)) + ", " + std::to_string(ending.size());
      };
      EXPECT_EQ(Run(u"#1#,#2#", csv), expected) << name();
      EXPECT_THAT(messages_.shown, IsEmpty()) << name();
      std::string in_utf8;
      AppendCp932AsUtf8(expected, in_utf8);
      EXPECT_EQ(Run(u"#1#,#2#", csv, OutputEncoding::kUtf8), in_utf8) << name();
      EXPECT_THAT(messages_.shown, IsEmpty()) << name();
      if (where == Where::kFirstLine) continue;
      // A line of three fields in front of the last.
      lines[lines.size() - 3] += ",y";
      csv.clear();
      for (const std::string& line : lines) csv += line + "\r\n";
      for (const OutputEncoding encoding : {OutputEncoding::kCp932, OutputEncoding::kUtf8}) {
        EXPECT_EQ(Run(u"#1#,#2#", csv, encoding), "") << name();
        EXPECT_THAT(messages_.shown,
                    ElementsAre(ShownMessage{
                        MessageKind::kWarning,
                        u"最大置換番号#2#　と　CSVファイル" + Digits(lines.size() - 2) +
                            u"行目の項目数3が一致していません。\r\n読込を中止します。"}))
            << name();
      }
    }
  }
}

// A CSV file saved on Windows, then extended with `echo 田中 >> names.csv`.
TEST_F(CsvFormatRun, LinesAddedWithLfToACrLfFileAreLinesOfTheirOwn) {
  EXPECT_EQ(Run(u"名前=#1#", EncodeCp932(u"佐藤\r\n鈴木\n高橋\n田中\n")),
            "\r\n" + Event(100, EncodeCp932(u"名前=佐藤")) + Event(101, EncodeCp932(u"名前=鈴木")) +
                Event(102, EncodeCp932(u"名前=高橋")) + Event(103, EncodeCp932(u"名前=田中")));
  EXPECT_THAT(messages_.shown, IsEmpty());
}

// Bytes that are no UTF-8 in a file with the mark: one U+FFFD, so one "?", for each maximal
// subpart, the longest start of a character that is there.
TEST_F(CsvFormatRun, InvalidUtf8IsOneQuestionMarkForEachMaximalSubpart) {
  const struct {
    const char* name;
    std::string bytes;
    std::size_t lost;
  } cases[] = {
      {"CutShortAfterTwoOfThree", "\xE3\x81", 1},
      {"CutShortAfterThreeOfFour", "\xF0\x9F\x98", 1},
      {"LeadByteAlone", "\xE3", 1},
      {"TwoCutShortInARow", "\xE3\x81\xE3\x81", 2},
      {"ContinuationBytesAlone", "\x80\xBF", 2},
      {"OverlongTwoBytes", "\xC0\xAF", 2},
      {"OverlongThreeBytes", "\xE0\x80\xAF", 3},
      {"Surrogate", "\xED\xA0\x80", 3},
      {"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", 4},
      {"NoLeadByteAtAll", "\xF5\xFF", 2},
      {"CutShortThenAscii",
       "\xE6\x9D"
       "c",
       1},
  };
  for (const auto& c : cases) {
    // Among kanji, before a field that passes as it is.
    const std::string csv = std::string(kUtf8Mark) + "\xE6\x9D\xB1" + c.bytes + "\xE4\xBA\xAC,x";
    const std::string ascii_after = c.bytes.ends_with("c") ? "c" : "";
    EXPECT_EQ(Run(u"#1#,#2#", csv), "\r\n" + Event(100, "\x93\x8c" + std::string(c.lost, '?') +
                                                            ascii_after + "\x8b\x9e,x"))
        << c.name;
    EXPECT_THAT(messages_.shown,
                ElementsAre(ShownMessage{MessageKind::kNotice,
                                         u"「?」にした文字が " + Digits(c.lost) +
                                             u" 個あります（最初は 1 行目の「\uFFFD」）。"}))
        << c.name;
  }
}

// The five single bytes of Windows' table that glibc lacks, read and written as Windows does,
// in code page 932 and in UTF-8; the byte that marks lost characters among them, next to a lost
// character, in the template, and in a field that the passes take part in.
TEST_F(CsvFormatRun, TheFiveSingleBytesOfWindowsTableGoThroughAsWindowsConvertsThem) {
  const std::string five = "\x80\xA0\xFD\xFE\xFF";
  const std::u16string characters = u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3";
  const std::u16string event_template = u"\uF8F3<#1#>#2#";
  const std::string expected =
      "\r\n" + Event(100, "\xFF<" + five + ">#1#" + five) + Event(101, "\xFF<a\xFF?>b");
  const std::string cp932 = five + ",#1#" + five + "\r\na\xFF" + "\x82,b\r\n";
  const std::string utf8 =
      Utf16ToUtf8(characters + u",#1#" + characters + u"\na\uF8F3\U0001F600,b\n");
  const std::u16string lost = u"「?」にした文字が 1 個あります（最初は 2 行目の「";
  EXPECT_EQ(Run(event_template, cp932), expected);
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{MessageKind::kNotice, lost + u"\uFFFD」）。"}));
  EXPECT_EQ(Run(event_template, utf8), expected);
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{MessageKind::kNotice, lost + u"\U0001F600」）。"}));
  EXPECT_EQ(Run(event_template, cp932, OutputEncoding::kUtf8), Utf16ToUtf8(DecodeCp932(expected)));
  EXPECT_EQ(Run(u"<#1#>,#2#", cp932, OutputEncoding::kUtf8),
            Utf16ToUtf8(u"\r\nCE_0100 { \r\n<" + characters + u">,#1#" + characters +
                        u"\r\n}\r\n\r\n\r\nCE_0101 { \r\n<a\uF8F3?>,b\r\n}\r\n\r\n\r\n"));
  // Without the byte in the template, the lines alone.
  EXPECT_EQ(Run(u"<#1#>", "\xFF\x82\r\n"), "\r\n" + Event(100, "<\xFF?>"));
  EXPECT_EQ(Run(u"<#1#>", "\xEF\xBB\xBF\xEF\xA3\xB3\xFF\r\n"), "\r\n" + Event(100, "<\xFF?>"));
}

// Every character of Windows' table, from a code page 932 file into UTF-8 events, and from a
// UTF-8 file into code page 932 events, as Windows converts it.
TEST_F(CsvFormatRun, EveryCharacterOfWindowsTableGoesThroughBothWays) {
  std::string cp932_csv;
  std::u16string text_csv;
  std::string cp932_events = "\r\n";
  std::u16string text_events = u"\r\n";
  int line = 0;
  std::size_t in_line = 0;
  for (const test_support::Cp932WindowsEntry& entry : test_support::Cp932WindowsTable()) {
    // A line end, a delimiter or the empty first byte would not stay in one field.
    if (entry.character == u'\r' || entry.character == u'\n' || entry.character == u',' ||
        entry.character == 0 || !entry.written) {
      continue;
    }
    cp932_csv += entry.bytes;
    text_csv += entry.character;
    if (++in_line < 16) continue;
    cp932_csv += "\r\n";
    text_csv += u"\r\n";
    in_line = 0;
    ++line;
  }
  if (in_line > 0) {
    cp932_csv += "\r\n";
    text_csv += u"\r\n";
    ++line;
  }
  // The events of the lines: the field between brackets.
  std::size_t start = 0;
  std::size_t cp932_start = 0;
  for (int n = 0; n < line; ++n) {
    const std::size_t end = text_csv.find(u"\r\n", start);
    const std::size_t cp932_end = cp932_csv.find("\r\n", cp932_start);
    text_events += u"CE_" + Utf8ToUtf16(std::to_string(100 + n)).insert(0, 4 - 3, u'0') +
                   u" { \r\n<" + text_csv.substr(start, end - start) + u">\r\n}\r\n\r\n\r\n";
    cp932_events +=
        Event(100 + n, "<" + cp932_csv.substr(cp932_start, cp932_end - cp932_start) + ">");
    start = end + 2;
    cp932_start = cp932_end + 2;
  }
  // Compared as a whole, but a failure shows where it starts.
  const auto first_difference = [](const std::string& a, const std::string& b) {
    const auto [in_a, in_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return a.substr(static_cast<std::size_t>(in_a - a.begin()), 40) + " | " +
           b.substr(static_cast<std::size_t>(in_b - b.begin()), 40);
  };
  const std::string utf8 = Run(u"<#1#>", cp932_csv, OutputEncoding::kUtf8);
  EXPECT_TRUE(utf8 == Utf16ToUtf8(text_events)) << first_difference(utf8, Utf16ToUtf8(text_events));
  EXPECT_THAT(messages_.shown, IsEmpty());
  const std::string cp932 = Run(u"<#1#>", Utf16ToUtf8(text_csv));
  EXPECT_TRUE(cp932 == cp932_events) << first_difference(cp932, cp932_events);
  EXPECT_THAT(messages_.shown, IsEmpty());
}

std::string Fixture(const char* name) {
  return ReadBytes(std::filesystem::path(MOGURAPPA_LIBREOFFICE_FIXTURES) / name);
}

// A table as LibreOffice Calc exports it (libreoffice/make-fixtures): Shift_JIS or UTF-8 without
// the mark, or UTF-16 with it, all with LF line ends.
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
  // Tab-separated UTF-16 with the mark, the format of Excel's 「Unicode テキスト」.
  EXPECT_EQ(Run(event_template, Fixture("table-utf16.txt"), OutputEncoding::kCp932, true),
            reference);
  EXPECT_THAT(messages_.shown, IsEmpty());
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
