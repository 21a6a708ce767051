// SPDX-License-Identifier: MIT

// Arbitrary bytes as a spreadsheet chosen as the CSV file: as the whole file (the zip archive
// itself), or as one part of a workbook whose other parts are sound (the sheet, the shared
// strings, an .ods file's content), so that the fuzzer reaches the XML behind the packing. The
// reading always ends in one of its outcomes, and the rows it gives are in order, within the
// limits and as wide as it says. Read again with the parts cut into chunks of a few bytes parsed
// side by side, it gives the same.
#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "platform/unicode.h"
#include "scratch_dir.h"
#include "spreadsheet/chunked_xml.h"
#include "spreadsheet/spreadsheet.h"

namespace {

using namespace mogurappa::fuzz;
using mogurappa::SheetReading;

constexpr char kMain[] = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// A stored (unpacked) archive of the members given, so the bytes of each stay as they are.
void WriteArchive(const std::filesystem::path& path,
                  const std::vector<std::pair<std::string, std::string>>& members) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  FUZZ_CHECK(zip != nullptr);
  for (const auto& [name, bytes] : members) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, 0);
    FUZZ_CHECK(index >= 0);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  FUZZ_CHECK(zip_close(zip) == 0);
}

std::vector<std::pair<std::string, std::string>> Workbook(const std::string& sheet,
                                                          const std::string& strings) {
  return {
      {"xl/workbook.xml",
       std::string("<workbook ") + kMain +
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/>"
       "<Relationship Id=\"rId3\" Type=\"x/styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/styles.xml", std::string("<styleSheet ") + kMain +
                            "><numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d\"/>"
                            "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                            "<xf numFmtId=\"10\"/></cellXfs></styleSheet>"},
      {"xl/sharedStrings.xml", strings},
      {"xl/worksheets/sheet1.xml", sheet},
  };
}

class Rows : public mogurappa::SheetRowSink {
 public:
  bool Row(std::int64_t number, std::span<const std::string> cells) override {
    FUZZ_CHECK(number > last_ && number <= mogurappa::kMostSheetRows);
    FUZZ_CHECK(!cells.empty() && !cells.back().empty());
    FUZZ_CHECK(cells.size() <= mogurappa::kMostSheetColumns);
    last_ = number;
    if (cells.size() > widest) widest = cells.size();
    given.emplace_back(number, std::vector<std::string>(cells.begin(), cells.end()));
    return true;
  }
  std::size_t widest = 0;
  std::vector<std::pair<std::int64_t, std::vector<std::string>>> given;

 private:
  std::int64_t last_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const int mode = data[0] % 4;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::filesystem::path path = ScratchDir() / "book";
  const std::string sheet = std::string("<worksheet ") + kMain +
                            "><sheetData><row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c>"
                            "<c s=\"1\"><v>46390</v></c></row></sheetData></worksheet>";
  const std::string strings =
      std::string("<sst ") + kMain + "><si><t>a</t></si><si><r><t>b</t>" + "</r></si></sst>";
  switch (mode) {
    case 0:
      WriteFileBytes(path, bytes);
      break;
    case 1:
      WriteArchive(path, Workbook(bytes, strings));
      break;
    case 2:
      WriteArchive(path, Workbook(sheet, bytes));
      break;
    case 3:
      WriteArchive(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                          {"content.xml", bytes}});
      break;
  }
  mogurappa::sheet::ChunkSettings& chunking = mogurappa::sheet::Chunking();
  chunking.bytes = 0;
  Rows rows;
  const SheetReading reading = mogurappa::ReadSpreadsheet(path, rows);
  switch (reading.kind) {
    case SheetReading::Kind::kNotSpreadsheet:
      FUZZ_CHECK(mode == 0 && rows.widest == 0);
      break;
    case SheetReading::Kind::kRead:
      FUZZ_CHECK(reading.columns == rows.widest);
      break;
    case SheetReading::Kind::kStopped:
      FUZZ_CHECK(false);  // the sink never asks
      break;
    case SheetReading::Kind::kFailed:
      FUZZ_CHECK(reading.reason.find(mogurappa::DisplayPath(path)) != std::u16string::npos);
      break;
    case SheetReading::Kind::kUnlistedFormat:
      FUZZ_CHECK(!reading.sheet.empty() && !reading.cell.empty());
      break;
  }
  // Rows given before a failure are no part of the outcome: the strings may fail after some.
  chunking.bytes = 16;
  chunking.threads = 2;
  Rows chunked;
  const SheetReading again = mogurappa::ReadSpreadsheet(path, chunked);
  FUZZ_CHECK(again.kind == reading.kind && again.reason == reading.reason &&
             again.sheet == reading.sheet && again.cell == reading.cell &&
             again.columns == reading.columns);
  FUZZ_CHECK(reading.kind == SheetReading::Kind::kFailed || chunked.given == rows.given);
  return 0;
}
