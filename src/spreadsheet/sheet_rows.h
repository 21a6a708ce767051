// SPDX-License-Identifier: MIT

// What the .xlsx and .ods readers share: the cells of the row being read, handed to the sink with
// the limits checked, and how a reading ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/spreadsheet.h"
#include "spreadsheet/zip_archive.h"

namespace mogurappa::sheet {

struct UnlistedFormat {
  std::u16string sheet;
  std::string cell;
};

// How a reader's work ended, short of every row being given.
struct ReaderEnd {
  std::optional<ReadFailure> failure;
  std::optional<UnlistedFormat> unlisted;
  bool stopped = false;  // by the sink
  bool any() const { return failure || unlisted || stopped; }
};

class SheetRows {
 public:
  explicit SheetRows(SheetRowSink& sink) : sink_(sink) {}

  void BeginRow() {
    for (std::size_t k = 0; k < width_; ++k) cells_[k].clear();
    width_ = 0;
  }
  // The text of the cell in column `column` (A is 1) of the row being read, to be filled in; the
  // cell counts as holding a value once Keep is called.
  std::string& Cell(std::size_t column) {
    if (column > cells_.size()) cells_.resize(column);
    return cells_[column - 1];
  }
  void Keep(std::size_t column) {
    if (column > width_) width_ = column;
  }
  bool empty() const { return width_ == 0; }
  // Gives the row `repeat` times from row `number` on, if it holds a value. False once the reading
  // must end: `end` says why.
  bool EndRow(std::int64_t number, std::int64_t repeat, ReaderEnd& end) {
    if (width_ == 0) return true;
    if (width_ > columns_) columns_ = width_;
    for (std::int64_t k = 0; k < repeat; ++k) {
      if (number + k > kMostSheetRows) {
        end.failure = ReadFailure{u"シートが 1,048,576 行を超えるので読めません。"};
        return false;
      }
      if (!sink_.Row(number + k, std::span<const std::string>(cells_.data(), width_))) {
        end.stopped = true;
        return false;
      }
    }
    return true;
  }
  std::size_t columns() const { return columns_; }

 private:
  SheetRowSink& sink_;
  std::vector<std::string> cells_;
  std::size_t width_ = 0;
  std::size_t columns_ = 0;
};

// A line break in a cell, whichever way it is stored, as CR LF: XML gives LF for a CR LF or a lone
// CR, and a character reference can give a lone CR.
void AppendCellText(std::string& cell, std::string_view text);

ReaderEnd ReadXlsx(ZipArchive& archive, SheetRowSink& sink, std::size_t& columns);
ReaderEnd ReadOds(ZipArchive& archive, SheetRowSink& sink, std::size_t& columns);

}  // namespace mogurappa::sheet
