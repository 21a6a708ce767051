// SPDX-License-Identifier: MIT

// A spreadsheet chosen as the CSV file, read as the CSV file its program would export: an Excel
// workbook (.xlsx) or an OpenDocument spreadsheet (.ods), known by its content. The sheet is the
// one that was active when the file was saved, else the first; each row holding a value is a line,
// each cell the text the spreadsheet shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace mogurappa {

class SheetRowSink {
 public:
  // A row that holds a value: its number (the first row is 1) and its cells from column A to the
  // last of them that holds a value, each in UTF-8, a line break in it as CR LF. Rows come in
  // order; a row not given holds no value. Returns false to end the reading there.
  virtual bool Row(std::int64_t number, std::span<const std::string> cells) = 0;

 protected:
  ~SheetRowSink() = default;
};

struct SheetReading {
  enum class Kind {
    kNotSpreadsheet,  // neither: the file is a text file, read as before
    kRead,            // every row given
    kStopped,         // the sink asked to end
    kFailed,          // damaged, encrypted, past a limit: `reason`
    kUnlistedFormat,  // a number in a format whose text the reader does not make: `sheet`, `cell`
  };
  Kind kind = Kind::kNotSpreadsheet;
  std::u16string reason;  // a plain sentence that names the file
  std::u16string sheet;
  std::u16string cell;  // as "C5"
  // The last column holding a value anywhere in the sheet (A is 1), for kRead.
  std::size_t columns = 0;
};

// Whether a file that starts with these bytes is opened as a spreadsheet: a zip archive, or a
// compound file (what an encrypted workbook and an old .xls are).
bool OpensAsSpreadsheet(std::string_view start);

// Only a file that starts as a zip archive or a compound file (what an encrypted workbook and an
// old .xls are) is opened as a spreadsheet; any other is kNotSpreadsheet after its first bytes.
SheetReading ReadSpreadsheet(const std::filesystem::path& path, SheetRowSink& rows);

// Most rows a sheet may have, as Excel and LibreOffice allow.
inline constexpr std::int64_t kMostSheetRows = 1048576;
inline constexpr std::size_t kMostSheetColumns = 16384;

}  // namespace mogurappa
