// SPDX-License-Identifier: MIT

// A large part read in chunks side by side gives exactly what one parser gives: the same rows, the
// same outcome, the same reason, on real files and on files made to fool the cuts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "spreadsheet/chunked_xml.h"
#include "spreadsheet/spreadsheet.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace mogurappa {
namespace {

using sheet::Chunking;
using test_support::kMainNamespace;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WorkbookBytes;
using test_support::WorkbookOfSheet;
using test_support::WriteBytes;
using test_support::ZipBytes;

struct Reading {
  SheetReading::Kind kind;
  std::string reason;
  std::string sheet;
  std::string cell;
  std::size_t columns;
  std::vector<std::int64_t> numbers;
  std::vector<std::vector<std::string>> rows;
  bool operator==(const Reading&) const = default;
};

class Collect : public SheetRowSink {
 public:
  explicit Collect(Reading& reading, std::size_t most) : reading_(reading), most_(most) {}
  bool Row(std::int64_t number, std::span<const std::string> cells) override {
    reading_.numbers.push_back(number);
    reading_.rows.emplace_back(cells.begin(), cells.end());
    return reading_.rows.size() < most_;
  }

 private:
  Reading& reading_;
  std::size_t most_;
};

// How the parts are read for the while of a test.
class Chunks {
 public:
  Chunks(std::size_t bytes, unsigned threads, bool refuse_threads = false)
      : bytes_(Chunking().bytes), threads_(Chunking().threads) {
    Chunking().bytes = bytes;
    Chunking().threads = threads;
    Chunking().refuse_threads = refuse_threads;
  }
  ~Chunks() {
    Chunking().bytes = bytes_;
    Chunking().threads = threads_;
    Chunking().refuse_threads = false;
  }

 private:
  std::size_t bytes_;
  unsigned threads_;
};

Reading Read(const std::filesystem::path& path, std::size_t most = SIZE_MAX) {
  Reading reading{};
  Collect rows(reading, most);
  const SheetReading sheet = ReadSpreadsheet(path, rows);
  reading.kind = sheet.kind;
  reading.reason = Utf16ToUtf8(sheet.reason);
  reading.sheet = Utf16ToUtf8(sheet.sheet);
  reading.cell = Utf16ToUtf8(sheet.cell);
  reading.columns = sheet.columns;
  // Rows given before a failure are no part of what was read (the run writes nothing then), and
  // the rows go on from the strings in while later strings are read: a fault of the strings can
  // come after some.
  if (reading.kind == SheetReading::Kind::kFailed) {
    reading.numbers.clear();
    reading.rows.clear();
  }
  return reading;
}

std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(MOGURAPPA_SPREADSHEET_FIXTURES) / name;
}

// Rows of shared strings, numbers and inline text, many chunks long however the chunks are cut.
std::string ManyRows(int count, int first = 1) {
  std::string rows;
  for (int k = first; k < first + count; ++k) {
    const std::string r = std::to_string(k);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(k % 4) +
            "</v></c><c r=\"B" + r + "\"><v>" + std::to_string(k * 0.25) + "</v></c><c r=\"D" + r +
            "\" t=\"inlineStr\"><is><t>行" + r + "\n</t></is></c></row>\n";
  }
  return rows;
}

std::string Strings(int count) {
  std::string strings;
  for (int k = 0; k < count; ++k) {
    strings += "<si><t>文字" + std::to_string(k) + "</t><rPh><t>モジ</t></rPh></si>";
  }
  return strings;
}

// An .ods file of the tables given, the one named `active` shown when it was saved.
std::string OdsBytes(const std::string& tables, const std::string& active = "") {
  const std::string content =
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
      "<office:spreadsheet>" +
      tables + "</office:spreadsheet></office:body></office:document-content>";
  const std::string settings =
      "<office:document-settings xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"><office:settings>"
      "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">" +
      active + "</config:config-item></office:settings></office:document-settings>";
  return ZipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                   {"settings.xml", settings},
                   {"content.xml", content}},
                  true);
}

// Rows of text, of repeated empty cells and of numbers, some repeated; every tenth row empty.
std::string OdsRows(int count) {
  std::string rows;
  for (int k = 1; k <= count; ++k) {
    const std::string n = std::to_string(k);
    if (k % 10 == 0) {
      rows +=
          "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>";
      continue;
    }
    rows += std::string("<table:table-row") +
            (k % 7 == 0 ? " table:number-rows-repeated=\"3\"" : "") +
            "><table:table-cell office:value-type=\"string\"><text:p>行" + n +
            "</text:p><text:p>二 <text:s text:c=\"2\"/>行</text:p></table:table-cell>"
            "<table:table-cell table:number-columns-repeated=\"2\"/><table:table-cell "
            "office:value-type=\"float\" office:value=\"" +
            n + "\"><text:p>" + n + "</text:p></table:table-cell></table:table-row>\n";
  }
  return rows;
}

std::string OdsTable(const std::string& name, const std::string& rows) {
  return "<table:table table:name=\"" + name + "\"><table:table-column/>" + rows + "</table:table>";
}

TEST(ChunkedReadingTest, GivesWhatOneParserGives) {
  const std::string many = ManyRows(400);
  const std::string strings = Strings(4);
  const std::string rows = ManyRows(6);
  const std::string crafted = ManyRows(6, 20);  // after a trick
  const struct {
    const char* name;
    std::string bytes;
    SheetReading::Kind kind = SheetReading::Kind::kRead;  // by one parser
    std::size_t most = SIZE_MAX;                          // rows the sink takes
  } kCases[] = {
      {"cells.xlsx", ReadBytes(Fixture("cells.xlsx"))},
      {"unlisted-format.xlsx", ReadBytes(Fixture("unlisted-format.xlsx")),
       SheetReading::Kind::kUnlistedFormat},
      {"many rows", WorkbookBytes(many, "", strings)},
      {"many rows, the sink ends the reading", WorkbookBytes(many, "", strings),
       SheetReading::Kind::kStopped, 57},
      {"rows and cells without numbers",
       WorkbookBytes(
           "<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>" + ManyRows(400, 3),
           "", strings)},
      // A "<row" or "<si" that is not an element's start, where the cut must not be made.
      {"a row in a comment",
       WorkbookBytes(rows + "<!-- <row r=\"7\"><c r=\"A7\"><v>1</v></c></row> -->" + crafted, "",
                     strings)},
      {"a row in CDATA",
       WorkbookBytes(rows +
                         "<row r=\"7\"><c r=\"A7\" t=\"str\"><v><![CDATA[<row r=\"8\">]]></v>"
                         "</c></row>" +
                         crafted,
                     "", strings)},
      {"a row in a processing instruction",
       WorkbookBytes(rows + "<?keep <row r=\"7\"> ?>" + crafted, "", strings)},
      {"a string in CDATA",
       WorkbookBytes(rows, "",
                     strings + "<si><t><![CDATA[<si>a]]></t></si><si><t>b</t></si>" + strings)},
      {"a row inside a row",
       WorkbookBytes(
           rows + "<row r=\"7\"><row r=\"8\"><c r=\"A8\"><v>1</v></c></row></row>" + crafted, "",
           strings)},
      // A handler that does not end a chunk where it began it: a phonetic reading left open
      // hides every later inline text from one parser, and so from the chunks.
      {"a phonetic reading left open",
       WorkbookBytes("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><rPh><is></is></rPh></is></c>"
                     "</row>" +
                         ManyRows(6, 2),
                     "", strings)},
      {"namespaces declared inside the sheet",
       WorkbookOfSheet("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/"
                       "2006/main\"><x:sheetData " +
                           kMainNamespace + ">" + rows +
                           "<row r=\"9\" xmlns=\"urn:other\"><c r=\"A9\"><v>9</v></c></row>" +
                           crafted + "</x:sheetData></x:worksheet>",
                       "", strings)},
      {"another encoding",
       WorkbookOfSheet("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet " +
                           kMainNamespace + "><sheetData>" + rows +
                           "<row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t>caf\xE9</t></is></c>"
                           "</row></sheetData></worksheet>",
                       "", strings)},
      // Faults after the first chunks, and one a cut would hide: rows out of order across it.
      {"rows out of order",
       WorkbookBytes(rows + "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row>" + rows, "", strings),
       SheetReading::Kind::kFailed},
      {"a row without its number after a cut",
       WorkbookBytes(rows + "<row><c><v>1</v></c></row>" + crafted, "", strings)},
      {"an unlisted format late",
       WorkbookBytes(many + "<row r=\"500\"><c r=\"A500\" t=\"d\"><v>2024-01-01</v></c></row>", "",
                     strings),
       SheetReading::Kind::kUnlistedFormat},
      {"a cell of no shared string late",
       WorkbookBytes(many + "<row r=\"500\"><c r=\"A500\" t=\"s\"><v>9</v></c></row>", "", strings),
       SheetReading::Kind::kFailed},
      {"not XML late", WorkbookBytes(many + "<row r=\"500\"><c><v>1</c></row>", "", strings),
       SheetReading::Kind::kFailed},
      {"strings not XML late", WorkbookBytes(rows, "", strings + "<si><t>a</si>" + strings),
       SheetReading::Kind::kFailed},
      {"past the last row",
       WorkbookBytes(many + "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>", "", strings),
       SheetReading::Kind::kFailed},
      {"a document type in the sheet",
       WorkbookOfSheet("<!DOCTYPE worksheet [<!ENTITY a \"aaaa\">]><worksheet " + kMainNamespace +
                           "><sheetData>" + rows + "</sheetData></worksheet>",
                       "", strings),
       SheetReading::Kind::kFailed},
      {"a document type in the strings",
       WorkbookBytes(rows, "",
                     "<!DOCTYPE sst [<!ENTITY a \"aaaa\">]><sst " + kMainNamespace + ">" + strings +
                         "</sst>"),
       SheetReading::Kind::kFailed},
      // The same for the content of an .ods file.
      {"cells.ods", ReadBytes(Fixture("cells.ods"))},
      {"unlisted-format.ods", ReadBytes(Fixture("unlisted-format.ods"))},
      {"a table", OdsBytes(OdsTable("表", OdsRows(300)))},
      {"a table, the sink ends the reading", OdsBytes(OdsTable("表", OdsRows(300))),
       SheetReading::Kind::kStopped, 57},
      {"the second table shown",
       OdsBytes(OdsTable("一", OdsRows(200)) + OdsTable("二", OdsRows(300)), "二")},
      {"the table shown not there",
       OdsBytes(OdsTable("一", OdsRows(200)) + OdsTable("二", OdsRows(300)), "三")},
      {"a table row in a comment",
       OdsBytes(OdsTable("表", OdsRows(20) +
                                   "<!-- <table:table-row><table:table-cell "
                                   "office:value-type=\"string\"><text:p>x</text:p>"
                                   "</table:table-cell></table:table-row> -->" +
                                   OdsRows(20)))},
      {"a table in a cell",
       OdsBytes(
           OdsTable("表", OdsRows(20) +
                              "<table:table-row><table:table-cell office:value-type=\"string\">"
                              "<table:table table:name=\"内\">" +
                              OdsRows(3) +
                              "</table:table><text:p>外</text:p>"
                              "</table:table-cell></table:table-row>" +
                              OdsRows(20)))},
      {"a table past the last row",
       OdsBytes(OdsTable("表", OdsRows(300) +
                                   "<table:table-row table:number-rows-repeated=\"1048576\">"
                                   "<table:table-cell office:value-type=\"string\"><text:p>x"
                                   "</text:p></table:table-cell></table:table-row>")),
       SheetReading::Kind::kFailed},
      {"a repeat of no number late",
       OdsBytes(
           OdsTable("表", OdsRows(300) + "<table:table-row table:number-rows-repeated=\"x\"/>")),
       SheetReading::Kind::kFailed},
      {"content not XML late", OdsBytes(OdsTable("表", OdsRows(300) + "<table:table-row>")),
       SheetReading::Kind::kFailed},
      {"an entity of no declaration late",
       WorkbookBytes(many + "<row r=\"500\"><c r=\"A500\" t=\"str\"><v>&a;</v></c></row>", "",
                     strings),
       SheetReading::Kind::kFailed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir / "book.xlsx", c.bytes);
    Reading alone;
    {
      const Chunks one_parser(0, 0);
      alone = Read(dir / "book.xlsx", c.most);
    }
    EXPECT_EQ(alone.kind, c.kind) << alone.reason;
    // Cut at every row, a few rows, most of the part; parsed here, beside, with no thread at all.
    for (const std::size_t bytes : {std::size_t{1}, std::size_t{150}, std::size_t{4096}}) {
      for (const unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes, " + std::to_string(threads) + " threads");
        const Chunks chunks(bytes, threads);
        EXPECT_EQ(Read(dir / "book.xlsx", c.most), alone);
      }
    }
    const Chunks no_threads(150, 3, true);
    EXPECT_EQ(Read(dir / "book.xlsx", c.most), alone);
  }
}

// The equality above holds just as well if every part were passed over to one parser: the chunks
// of a sound part, and of the sound chunks before a fault, are joined.
TEST(ChunkedReadingTest, JoinsTheChunksOfASoundPart) {
  TempDir dir;
  WriteBytes(dir / "book.xlsx", WorkbookBytes(ManyRows(400), "", Strings(400)));
  const Chunks chunks(1000, 3);
  const std::size_t before = Chunking().joined;
  const Reading reading = Read(dir / "book.xlsx");
  ASSERT_EQ(reading.kind, SheetReading::Kind::kRead) << reading.reason;
  ASSERT_EQ(reading.rows.size(), 400u);
  EXPECT_EQ(reading.rows[399], (std::vector<std::string>{"文字0", "100", "", "行400\r\n"}));
  // Some 50 KB of rows and 20 KB of strings.
  EXPECT_GT(Chunking().joined - before, 60u);

  WriteBytes(
      dir / "late.xlsx",
      WorkbookBytes(ManyRows(400) + "<row r=\"500\"><c r=\"A500\" t=\"d\"><v>1</v></c></row>", "",
                    Strings(4)));
  const std::size_t late_before = Chunking().joined;
  EXPECT_EQ(Read(dir / "late.xlsx").kind, SheetReading::Kind::kUnlistedFormat);
  EXPECT_GT(Chunking().joined - late_before, 40u);

  // Some 90 KB of a table's rows. (Where the table shown is not the first, one parser reads on
  // from where the chunks reach it.)
  WriteBytes(dir / "book.ods", OdsBytes(OdsTable("表", OdsRows(400))));
  const std::size_t ods_before = Chunking().joined;
  const Reading ods = Read(dir / "book.ods");
  ASSERT_EQ(ods.kind, SheetReading::Kind::kRead) << ods.reason;
  EXPECT_EQ(ods.rows.back(), (std::vector<std::string>{"行399\r\n二   行", "", "", "399"}));
  EXPECT_GT(Chunking().joined - ods_before, 60u);
}

}  // namespace
}  // namespace mogurappa
