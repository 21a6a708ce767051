// SPDX-License-Identifier: MIT
#include "spreadsheet/spreadsheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/unicode.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace mogurappa {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WorkbookBytes;
using test_support::WriteBytes;
using test_support::ZipBytes;
using ::testing::HasSubstr;

// Reads whole workbooks through ReadSpreadsheet and checks both the rows it hands on and the
// SheetReading it returns. The input is either a fixture file or bytes built in the test, which
// ReadBytesAsSheet or the test itself writes to a temporary folder first. Rows arrive one at a
// time at a Collect sink, which copies them and can end the reading early; the tests compare the
// copies once ReadSpreadsheet has returned. Text in cells is UTF-8, while reasons, sheet names and
// cell names are UTF-16 and are converted for messages.
std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(MOGURAPPA_SPREADSHEET_FIXTURES) / name;
}

struct Row {
  // Counted from 1 as in the sheet, so it can run ahead of the index in Collect::rows: empty rows
  // are counted but not handed on.
  std::int64_t number;
  std::vector<std::string> cells;
};

// The span given to Row does not own its strings, so each row is copied to outlive the call.
class Collect : public SheetRowSink {
 public:
  explicit Collect(std::size_t most = SIZE_MAX) : most_(most) {}
  // The row that reaches the limit is still kept, and false then asks the reader to stop. With
  // most_ at 2, the first row gives 1 < 2, true, and the second 2 < 2, false.
  bool Row(std::int64_t number, std::span<const std::string> cells) override {
    rows.push_back({number, std::vector<std::string>(cells.begin(), cells.end())});
    return rows.size() < most_;
  }
  // Qualified because inside this class the plain name Row means the method above, not the struct.
  std::vector<mogurappa::Row> rows;

 private:
  std::size_t most_;
};

// The name is book.xlsx whatever the bytes are; the OpenDocument test below also comes through
// here, so the reader has to tell the kind from the contents. The folder object stays in scope
// until the reading is over.
SheetReading ReadBytesAsSheet(const std::string& bytes, Collect& rows) {
  TempDir dir;
  WriteBytes(dir / "book.xlsx", bytes);
  return ReadSpreadsheet(dir / "book.xlsx", rows);
}

// Column B of the row whose column A is the kind's name.
std::map<std::string, std::string> ByKind(const std::vector<Row>& rows) {
  std::map<std::string, std::string> fields;
  for (const Row& row : rows) {
    // A row ends at its last value, so a row with a name and an empty column B has one cell only
    // and is left out. If a name came twice, the later row would win.
    if (row.cells.size() >= 2) fields[row.cells[0]] = row.cells[1];
  }
  return fields;
}

TEST(SpreadsheetTest, EveryCellKindIsItsShownText) {
  // Where the two formats differ, the .ods stores what LibreOffice shows and the .xlsx holds the
  // number that Excel's General shows in six significant digits.
  const struct {
    const char* kind;
    const char* field;
    const char* ods_field;  // where the .ods shows otherwise
  } kCases[] = {
      {"文字", "髙橋", nullptr},
      {"カンマ", "東京都,千代田区", nullptr},
      {"タブ", "左\t右", nullptr},
      {"引用符", "\"はい\"と言った", nullptr},
      {"改行", "一行目\r\n二行目", nullptr},
      {"𠮷", "𠮷野家", nullptr},
      {"鷗", "森鷗外", nullptr},
      {"先頭ゼロ", "00123", nullptr},
      {"整数", "42", nullptr},
      {"整数に丸め", "3", nullptr},
      {"負の数", "-7", nullptr},
      {"標準", "1234.5678", nullptr},
      {"小数", "3.14", nullptr},
      {"桁区切り", "1,234,567", nullptr},
      {"桁区切りと小数", "-1,234.50", nullptr},
      {"百分率", "12.5%", nullptr},
      {"日付", "2027/1/3", nullptr},
      {"日付二桁", "2027/01/03", nullptr},
      {"月日", "12/25", nullptr},
      {"時刻", "9:05", nullptr},
      {"時刻秒", "21:05:07", nullptr},
      {"日時", "2027/1/3 9:05", nullptr},
      {"年月日", "2027年1月3日", nullptr},
      {"真偽", "TRUE", nullptr},
      {"数式", "84", nullptr},
      {"数式の小数", "0.3", nullptr},
      {"数式の文字", "髙橋様", nullptr},
      {"エラー", "#N/A", nullptr},
      {"大きな数", "1.23457E+18", "1.23456789012346E+018"},
      {"小さな数", "1.234E-10", nullptr},
      {"三分の一", "0.333333333333333", nullptr},
  };
  for (const char* file : {"cells.xlsx", "cells.ods"}) {
    SCOPED_TRACE(file);
    Collect rows;
    const SheetReading reading = ReadSpreadsheet(Fixture(file), rows);
    // On failure the reason and the cell are printed, since the kind alone would not tell which
    // cell was refused.
    ASSERT_EQ(reading.kind, SheetReading::Kind::kRead)
        << Utf16ToUtf8(reading.reason) << Utf16ToUtf8(reading.cell);
    const std::map<std::string, std::string> fields = ByKind(rows.rows);
    const bool ods = std::string(file).ends_with(".ods");
    for (const auto& c : kCases) {
      const char* expected = ods && c.ods_field != nullptr ? c.ods_field : c.field;
      const auto field = fields.find(c.kind);
      // Ends the test on a missing kind, as the next line would otherwise dereference the end
      // iterator.
      ASSERT_NE(field, fields.end()) << c.kind;
      EXPECT_EQ(field->second, expected) << c.kind;
    }
  }
}

TEST(SpreadsheetTest, ReadsTheActiveSheetRowsInOrderAndItsWidestColumn) {
  for (const char* file : {"cells.xlsx", "cells.ods"}) {
    SCOPED_TRACE(file);
    Collect rows;
    const SheetReading reading = ReadSpreadsheet(Fixture(file), rows);
    ASSERT_EQ(reading.kind, SheetReading::Kind::kRead);
    EXPECT_EQ(reading.columns, 3u);  // one row reaches column C
    // Rows 1 to 34 without the empty row 32 make 33. Index 30 is therefore still row 31, but index
    // 31 is row 33. The assertion also guards the indexing below.
    ASSERT_EQ(rows.rows.size(), 33u);
    EXPECT_EQ(rows.rows.front().number, 1);
    EXPECT_EQ(rows.rows.front().cells, (std::vector<std::string>{"文字", "髙橋"}));
    // Row 32 is empty and not given; a row ends at its last cell with a value.
    EXPECT_EQ(rows.rows[30].number, 31);
    EXPECT_EQ(rows.rows[31].number, 33);
    EXPECT_EQ(rows.rows[31].cells, (std::vector<std::string>{"三列目", "二", "三"}));
    EXPECT_EQ(rows.rows[32].number, 34);
    EXPECT_EQ(rows.rows[32].cells, (std::vector<std::string>{"空のセル"}));
  }
}

// The CSV file LibreOffice exports from the same sheet, where that export is whole: the lines
// whose cells hold no comma, quotation mark or line break.
TEST(SpreadsheetTest, GivesTheFieldsOfTheCsvExportWhereThatExportIsRight) {
  std::vector<std::vector<std::string>> exported;
  const std::string csv = ReadBytes(Fixture("cells-export.csv"));
  std::size_t start = 0;
  while (start < csv.size()) {
    const std::size_t end = csv.find('\n', start);
    const std::string line = csv.substr(start, end - start);
    // A last line without a line break gives npos: substr then runs to the end of the text, and
    // setting start to the size ends the loop.
    start = end == std::string::npos ? csv.size() : end + 1;
    // No quoted field is parsed here. A field quoted around one line break has a quotation mark on
    // both of its lines, so neither half is taken for a row.
    if (line.find('"') != std::string::npos) continue;
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t at; (at = line.find(',', from)) != std::string::npos; from = at + 1) {
      fields.push_back(line.substr(from, at - from));
    }
    // The text after the last comma is a field too. Even an empty line thus gives one empty field,
    // which keeps fields[0] valid below.
    fields.push_back(line.substr(from));
    exported.push_back(fields);
  }
  // Without this, a filter that dropped nearly every line would leave little to compare and the
  // test would still pass.
  ASSERT_GT(exported.size(), 20u);
  Collect rows;
  ASSERT_EQ(ReadSpreadsheet(Fixture("cells.ods"), rows).kind, SheetReading::Kind::kRead);
  std::map<std::string, std::vector<std::string>> read;
  for (const Row& row : rows.rows) {
    std::vector<std::string> cells = row.cells;
    // The export writes all three columns on each line, while the reader ends a row at its last
    // value: {"文字", "髙橋"} has to become {"文字", "髙橋", ""} to match.
    cells.resize(3);
    read[cells[0]] = cells;
  }
  int compared = 0;
  for (const std::vector<std::string>& fields : exported) {
    if (fields[0].empty()) continue;  // the empty row
    SCOPED_TRACE(fields[0]);
    // Checked first because read[...] on a missing key would insert an empty row and hide what is
    // wrong.
    ASSERT_EQ(read.count(fields[0]), 1u);
    EXPECT_EQ(read[fields[0]], fields);
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

// The .xlsx holds only the number and its format, so a format the reader does not know stops it at
// C5. The .ods stores the shown text beside the value, so the same place, the third cell of the
// fifth row, reads as 1.23E+04.
TEST(SpreadsheetTest, UnlistedFormatNamesSheetAndCellInXlsxAndIsShownTextInOds) {
  Collect rows;
  const SheetReading xlsx = ReadSpreadsheet(Fixture("unlisted-format.xlsx"), rows);
  ASSERT_EQ(xlsx.kind, SheetReading::Kind::kUnlistedFormat);
  EXPECT_EQ(xlsx.sheet, u"Sheet1");
  EXPECT_EQ(xlsx.cell, u"C5");
  Collect ods_rows;
  ASSERT_EQ(ReadSpreadsheet(Fixture("unlisted-format.ods"), ods_rows).kind,
            SheetReading::Kind::kRead);
  ASSERT_EQ(ods_rows.rows.size(), 5u);
  EXPECT_EQ(ods_rows.rows[4].cells, (std::vector<std::string>{"x", "x", "1.23E+04"}));
}

TEST(SpreadsheetTest, TextFilesAreNotSpreadsheets) {
  TempDir dir;
  // A ZIP entry starts with the four bytes PK\x03\x04. The last two inputs are cut short of that,
  // so they and the empty file must count as text and not as a damaged workbook.
  for (const std::string bytes : {"a,b\r\n", "", "PK", "PK\x03"}) {
    WriteBytes(dir / "data.csv", bytes);
    Collect rows;
    EXPECT_EQ(ReadSpreadsheet(dir / "data.csv", rows).kind, SheetReading::Kind::kNotSpreadsheet)
        << bytes;
    EXPECT_TRUE(rows.rows.empty());
  }
}

// Stopping on request has its own kind, apart from kRead and kFailed, and no third row may come
// after the sink has returned false.
TEST(SpreadsheetTest, TheSinkEndsTheReading) {
  Collect rows(2);
  EXPECT_EQ(ReadSpreadsheet(Fixture("cells.xlsx"), rows).kind, SheetReading::Kind::kStopped);
  EXPECT_EQ(rows.rows.size(), 2u);
}

// Each fault gives a reason that names the file, and no row.
TEST(SpreadsheetTest, DamagedEncryptedAndHostileFilesFailWithAReason) {
  const std::string cells = ReadBytes(Fixture("cells.xlsx"));
  // A compound file whose directory names the encrypted package, as an encrypted .xlsx is.
  std::string compound(1536, '\0');
  // The 1536 bytes are a 512-byte header and two sectors, so sector 1 starts at (1 + 1) * 512 =
  // 1024. The signature overwrites eight zeros and leaves the size as it was.
  compound.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  compound[30] = 9;  // 512-byte sectors
  compound[48] = 1;  // the directory in sector 1, at 1024
  const std::u16string package = u"EncryptedPackage";
  // Directory entries are 128 bytes long, so this fills the second one. Names are UTF-16
  // little-endian: each ASCII letter goes into the low byte, and the high byte is already zero.
  for (std::size_t k = 0; k < package.size(); ++k)
    compound[1024 + 128 + 2 * k] = static_cast<char>(package[k]);
  // The length of the name in bytes, counting its terminating zero: (16 + 1) * 2 = 34.
  compound[1024 + 128 + 64] = static_cast<char>((package.size() + 1) * 2);
  std::string old_xls = compound;
  // One changed letter means that no entry is called EncryptedPackage any more, and the same
  // compound file must now be reported as an old .xls instead of an encrypted workbook.
  old_xls[1024 + 128] = 'W';

  const struct {
    const char* name;
    // A std::string and not a C string, because the bytes contain zeros.
    std::string bytes;
    // A part of the message that the case must produce. Several cases share 壊れています, so for those
    // it does not show which fault was found.
    const char* reason;
  } kCases[] = {
      {"truncated", cells.substr(0, cells.size() / 2), "壊れています"},
      {"zip of another kind", ZipBytes({{"word/document.xml", "<w/>"}}), "でもありません"},
      {"zip bomb", ZipBytes({{"xl/workbook.xml", std::string(50 * 1024 * 1024, '\0')}}),
       "100 : 1 を超えて"},
      {"entity declaration", WorkbookBytes("", "<!DOCTYPE workbook [<!ENTITY a \"aaaaaaaaaa\">]>"),
       "DOCTYPE"},
      {"not XML", WorkbookBytes("<row><c><v>1</c></row>"), "XML が正しくありません"},
      {"cell of no shared string",
       WorkbookBytes("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>"), "壊れています"},
      {"past the last row",
       WorkbookBytes("<row r=\"1048577\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"),
       "1,048,576 行"},
      {"rows out of order",
       WorkbookBytes("<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"1\"><c "
                     "r=\"A1\"><v>1</v></c></row>"),
       "壊れています"},
      // The sheet is read beside the shared strings, its faults still found in the file's order:
      // the strings before the sheet, a cell of no string before a later fault of the sheet.
      {"strings not XML before a fault of the sheet",
       WorkbookBytes("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-01</v></c></row>", "",
                     "<sst><si><t>a</si></sst>"),
       "XML が正しくありません"},
      {"cell of no shared string before a fault of the sheet",
       WorkbookBytes("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>"
                     "<row r=\"2\"><c r=\"A2\" t=\"d\"><v>2024-01-01</v></c></row><row>",
                     "", "<si><t>a</t></si>"),
       "壊れています"},
      {"encrypted xlsx", compound, "パスワード"},
      {"old xls", old_xls, ".xls"},
      {"encrypted ods", ReadBytes(Fixture("cells-encrypted.ods")), "パスワード"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir / "book.xlsx", c.bytes);
    Collect rows;
    const SheetReading reading = ReadSpreadsheet(dir / "book.xlsx", rows);
    ASSERT_EQ(reading.kind, SheetReading::Kind::kFailed);
    EXPECT_THAT(Utf16ToUtf8(reading.reason), HasSubstr("book.xlsx」を読めません。"));
    EXPECT_THAT(Utf16ToUtf8(reading.reason), HasSubstr(c.reason));
    // This fault appears only when row 1 follows row 2, and by then row 2 may have reached the
    // sink. Comparing as std::string compares the text and not the pointers.
    if (std::string(c.name) != "rows out of order") {
      EXPECT_TRUE(rows.rows.empty());
    }
  }
}

TEST(SpreadsheetTest, XlsxCellsOfEveryStorage) {
  const std::string sheet =
      // Inline text without its phonetic reading, a rich shared string's runs, escapes, a row
      // without its number and cells without theirs, a cached formula result.
      "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>鈴木</t><rPh sb=\"0\" eb=\"2\"><t>スズキ</t>"
      "</rPh></is></c><c t=\"str\"><f>A1</f><v>a_x000D__x005F_x</v></c></row>"
      "<row><c t=\"b\"><v>0</v></c><c t=\"e\"><v>#DIV/0!</v></c><c><v>1E+15</v></c>"
      "<c t=\"inlineStr\"><is><r><t>上</t></r><r><t xml:space=\"preserve\"> "
      "下\n</t></r></is></c></row>";
  Collect rows;
  const SheetReading reading = ReadBytesAsSheet(WorkbookBytes(sheet), rows);
  ASSERT_EQ(reading.kind, SheetReading::Kind::kRead) << Utf16ToUtf8(reading.reason);
  // The second row sets the width: its four cells have no reference and fill A to D, while the
  // first row reaches only C.
  EXPECT_EQ(reading.columns, 4u);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].number, 2);
  // A2 is absent from the sheet and is filled with an empty string to keep B2 in place; the cell
  // without a reference follows it as C2. In its text _x000D_ stands for a carriage return, given
  // as CR LF, and _x005F_ for the underscore before the x.
  EXPECT_EQ(rows.rows[0].cells, (std::vector<std::string>{"", "鈴木", "a\r\n_x"}));
  EXPECT_EQ(rows.rows[1].number, 3);
  // The two runs of the last cell are joined with the preserved space between them, and the lone
  // line feed becomes CR LF.
  EXPECT_EQ(rows.rows[1].cells,
            (std::vector<std::string>{"FALSE", "#DIV/0!", "1E+15", "上 下\r\n"}));
}

// Far more rows than the sheet's reader hands on at a time, each with a shared string and a
// number, and an empty string that leaves its cell without a value.
TEST(SpreadsheetTest, XlsxSharedStringsOfAWholeSheet) {
  std::string sheet;
  for (int k = 1; k <= 30000; ++k) {
    const std::string r = std::to_string(k);
    sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(k % 3) +
             "</v></c><c r=\"B" + r + "\"><v>" + r + "</v></c></row>";
  }
  Collect rows;
  const SheetReading reading = ReadBytesAsSheet(
      WorkbookBytes(sheet, "", "<si><t>甲</t></si><si><t/></si><si><r><t>乙</t></r></si>"), rows);
  ASSERT_EQ(reading.kind, SheetReading::Kind::kRead) << Utf16ToUtf8(reading.reason);
  EXPECT_EQ(reading.columns, 2u);
  ASSERT_EQ(rows.rows.size(), 30000u);
  // In the order of the shared strings above, since k % 3 is the index in each cell. Row 1 takes
  // the empty string, yet its cell A is still given as "" because B has a value.
  const char* const kStrings[] = {"甲", "", "乙"};
  for (int k = 1; k <= 30000; ++k) {
    const Row& row = rows.rows[static_cast<std::size_t>(k - 1)];
    // ASSERT ends the test at the first wrong row, where EXPECT could report up to 30000 of them.
    ASSERT_EQ(row.number, k);
    ASSERT_EQ(row.cells, (std::vector<std::string>{kStrings[k % 3], std::to_string(k)}));
  }
}

TEST(SpreadsheetTest, OdsRepeatsRowsAndCellsAndKeepsOnlyTheCellsText) {
  const std::string content =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"表\">"
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
      "table:number-columns-repeated=\"2\" office:value-type=\"string\"><text:p>a</text:p>"
      "</table:table-cell></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row>"
      "<table:table-row><table:covered-table-cell/><table:table-cell office:value-type=\"string\">"
      "<office:annotation><text:p>メモ</text:p></office:annotation>"
      "<text:p>  一 <text:s text:c=\"2\"/>二<text:span>三</text:span><text:tab/>四"
      "<text:line-break/>五<draw:frame><text:p>図</text:p></draw:frame></text:p>"
      "<text:p>六</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"float\" office:value=\"7\"/></table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell/>"
      "</table:table-row></table:table></office:spreadsheet></office:body>"
      "</office:document-content>";
  const std::string ods = ZipBytes(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}},
      true);
  Collect rows;
  const SheetReading reading = ReadBytesAsSheet(ods, rows);
  ASSERT_EQ(reading.kind, SheetReading::Kind::kRead) << Utf16ToUtf8(reading.reason);
  // The 1024 repeated empty cells do not count towards the width; the row of three cells sets it.
  EXPECT_EQ(reading.columns, 3u);
  ASSERT_EQ(rows.rows.size(), 3u);
  EXPECT_EQ(rows.rows[0].number, 1);
  EXPECT_EQ(rows.rows[0].cells, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(rows.rows[1].number, 2);
  // Two repeated rows and three empty ones come before it, so its number is 2 + 3 + 1 = 6. The
  // empty rows after it, 6 + 1048570 = 1048576, end exactly at the last row allowed.
  EXPECT_EQ(rows.rows[2].number, 6);
  // The covered cell gives the empty string. Leading spaces are dropped, and the one space after 一
  // joins the two of text:s to make three. Paragraphs and line breaks become CR LF, the texts of
  // the note and the drawing are left out, and the number without a paragraph is shown from its
  // value.
  EXPECT_EQ(rows.rows[2].cells, (std::vector<std::string>{"", "一   二三\t四\r\n五\r\n六", "7"}));
}

}  // namespace
}  // namespace mogurappa
