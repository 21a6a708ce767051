// SPDX-License-Identifier: MIT

// An OpenDocument spreadsheet's active table, read from content.xml as a stream: each cell's
// paragraphs are the text the spreadsheet shows, whatever its format. Which table was active is in
// settings.xml.
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "spreadsheet/chunked_xml.h"
#include "spreadsheet/number_format.h"
#include "spreadsheet/sheet_rows.h"
#include "spreadsheet/xml_stream.h"

namespace mogurappa::sheet {
namespace {

constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kConfig = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";

ReadFailure Damaged() {
  return {u"ファイルが壊れています（スプレッドシートの中身が正しくありません）。"};
}

std::int64_t Repeat(const char* value) {
  std::int64_t n = 1;
  if (value == nullptr) return 1;
  const std::string_view text(value);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 1) return -1;
  return n;
}

// The name of the table the view showed last: the first ActiveTable of the view settings.
class Settings : public XmlHandler {
 public:
  std::string active;

  void Start(XmlName name, const XmlAttributes& attributes) override {
    if (!name.Is(kConfig, "config-item") || done_) return;
    const char* item = Attribute(attributes, kConfig, "name");
    in_active_ = item != nullptr && std::string_view(item) == "ActiveTable";
  }
  void End(XmlName name) override {
    if (name.Is(kConfig, "config-item") && in_active_) {
      in_active_ = false;
      done_ = true;
    }
  }
  void Text(std::string_view text) override {
    if (in_active_) active.append(text);
  }

 private:
  bool in_active_ = false;
  bool done_ = false;
};

// The rows as the sheet's reader takes them, quiet until the stream's mark where the content is
// read again from its start after the chunks before the mark were given.
class MarkedRows {
 public:
  MarkedRows(SheetRows& rows, bool quiet) : rows_(rows), quiet_(quiet) {}
  void BeginRow() {
    if (!quiet_) rows_.BeginRow();
  }
  std::string& Cell(std::size_t column) {
    if (!quiet_) return rows_.Cell(column);
    scratch_.clear();
    return scratch_;
  }
  void Keep(std::size_t column) {
    if (!quiet_) rows_.Keep(column);
  }
  bool EndRow(std::int64_t number, std::int64_t repeat, ReaderEnd& end) {
    return quiet_ || rows_.EndRow(number, repeat, end);
  }
  void Mark() { quiet_ = false; }

 private:
  SheetRows& rows_;
  bool quiet_;
  std::string scratch_;
};

// The rows of one chunk, numbered from its start, kept until the chunks before it are given.
class ChunkRows {
 public:
  void BeginRow() {
    for (std::size_t k = 0; k < width_; ++k) current_[k].clear();
    width_ = 0;
  }
  std::string& Cell(std::size_t column) {
    if (column > current_.size()) current_.resize(column);
    return current_[column - 1];
  }
  void Keep(std::size_t column) { width_ = std::max(width_, column); }
  bool EndRow(std::int64_t number, std::int64_t repeat, ReaderEnd&) {
    if (width_ == 0) return true;
    rows_.push_back({number, repeat, cells_.size(), width_});
    cells_.insert(cells_.end(), current_.begin(),
                  current_.begin() + static_cast<std::ptrdiff_t>(width_));
    return true;
  }
  void Mark() {}

  // Gives the rows, their numbers after `before`; false once the reading must end.
  bool Give(SheetRows& rows, std::int64_t before, ReaderEnd& end) {
    for (const Row& row : rows_) {
      rows.BeginRow();
      for (std::size_t k = 0; k < row.width; ++k) {
        std::string& cell = cells_[row.first + k];
        if (cell.empty()) continue;
        rows.Cell(k + 1) = std::move(cell);
        rows.Keep(k + 1);
      }
      if (!rows.EndRow(before + row.number, row.repeat, end)) return false;
    }
    return true;
  }

 private:
  struct Row {
    std::int64_t number;
    std::int64_t repeat;
    std::size_t first;
    std::size_t width;
  };
  std::vector<Row> rows_;
  std::vector<std::string> cells_;
  std::vector<std::string> current_;
  std::size_t width_ = 0;
};

// Where a reading of the content stands between two rows of a table: what a chunk's handler
// starts from.
struct TablePlace {
  bool found = false;
  int inside = 0;
  bool operator==(const TablePlace&) const = default;
};

template <class Rows>
class Content : public XmlHandler {
 public:
  // target: the table's name, or empty for the first table.
  Content(Rows& rows, ReaderEnd& end, const std::string& target, TablePlace place = {})
      : rows_(rows), end_(end), target_(target), found_(place.found), inside_(place.inside) {}
  void set_stream(XmlStream& stream) { stream_ = &stream; }
  bool found() const { return found_; }
  std::int64_t row() const { return row_; }
  TablePlace place() const { return {found_, inside_}; }
  bool AtRest(const TablePlace& place) const {
    return skip_ == 0 && cell_depth_ == 0 && paragraph_depth_ == 0 && this->place() == place;
  }
  // The table read has ended, without a fault.
  bool Ended() const { return found_ && inside_ == 0; }
  void Mark() override { rows_.Mark(); }

  void Start(XmlName name, const XmlAttributes& attributes) override {
    ++depth_;
    if (skip_ > 0) return;
    if (name.space == kTable && name.local == "table") {
      if (inside_ > 0) {
        ++inside_;  // a table in a cell of this one: not its rows
      } else if (!found_) {
        const char* table = Attribute(attributes, kTable, "name");
        if (target_.empty() || (table != nullptr && target_ == table)) {
          found_ = true;
          inside_ = 1;
        }
      }
      return;
    }
    if (inside_ != 1) return;
    if (paragraph_depth_ > 0) return StartInParagraph(name, attributes);
    if (cell_depth_ > 0) {
      if (depth_ == cell_depth_ + 1 && name.space == kText &&
          (name.local == "p" || name.local == "h")) {
        if (paragraphs_ > 0) text_ += "\r\n";
        ++paragraphs_;
        paragraph_depth_ = depth_;
        space_pending_ = false;
        at_start_ = true;
      }
      return;
    }
    if (name.space != kTable) return;
    if (name.local == "table-row") {
      row_repeat_ = Repeat(Attribute(attributes, kTable, "number-rows-repeated"));
      if (row_repeat_ < 0) return Fail();
      column_ = 0;
      rows_.BeginRow();
    } else if (name.local == "table-cell" || name.local == "covered-table-cell") {
      cell_repeat_ = Repeat(Attribute(attributes, kTable, "number-columns-repeated"));
      if (cell_repeat_ < 0) return Fail();
      cell_depth_ = depth_;
      paragraphs_ = 0;
      text_.clear();
      value_type_ = Attribute(attributes, kOffice, "value-type") != nullptr;
      // Where a cell holds a value but no paragraph (files not from the spreadsheet programs),
      // the value itself.
      fallback_.clear();
      for (const char* attribute : {"string-value", "value", "date-value", "time-value"}) {
        if (const char* value = Attribute(attributes, kOffice, attribute)) {
          fallback_ = value;
          break;
        }
      }
      if (const char* value = Attribute(attributes, kOffice, "boolean-value")) {
        fallback_ = std::string_view(value) == "true" ? "TRUE" : "FALSE";
      }
    }
  }

  void End(XmlName name) override {
    const int depth = depth_--;
    if (skip_ > 0) {
      if (depth == skip_) skip_ = 0;
      return;
    }
    if (name.space == kTable && name.local == "table" && inside_ > 0) {
      if (--inside_ == 0) stream_->Stop();  // the rest of the file is other tables
      return;
    }
    if (inside_ != 1) return;
    if (paragraph_depth_ > 0) {
      if (depth == paragraph_depth_) paragraph_depth_ = 0;
      return;
    }
    if (cell_depth_ > 0) {
      if (depth == cell_depth_) EndCell();
      return;
    }
    if (name.Is(kTable, "table-row")) {
      if (!rows_.EndRow(row_ + 1, row_repeat_, end_)) return stream_->Stop();
      row_ += row_repeat_;
    }
  }

  void Text(std::string_view text) override {
    if (skip_ > 0 || paragraph_depth_ == 0 || inside_ != 1) return;
    // Spaces, tabs and line ends in a paragraph's text are one space each run, none at its start
    // or end; the spreadsheet stores the spaces it shows as <text:s/>.
    for (const char c : text) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        space_pending_ = true;
      } else {
        Emit();
        text_.push_back(c);
      }
    }
  }

 private:
  void Fail() {
    end_.failure = Damaged();
    stream_->Stop();
  }

  void Emit() {
    if (space_pending_ && !at_start_) text_.push_back(' ');
    space_pending_ = false;
    at_start_ = false;
  }

  void StartInParagraph(XmlName name, const XmlAttributes& attributes) {
    if (name.space != kText) {
      skip_ = depth_;  // a frame, an annotation: not the cell's text
      return;
    }
    if (name.local == "s") {
      Emit();
      const std::int64_t count = Repeat(Attribute(attributes, kText, "c"));
      if (count < 0 || count > 65536) return Fail();
      text_.append(static_cast<std::size_t>(count), ' ');
    } else if (name.local == "tab") {
      Emit();
      text_.push_back('\t');
    } else if (name.local == "line-break") {
      Emit();
      text_ += "\r\n";
    } else if (name.local == "note" || name.local == "ruby-text") {
      skip_ = depth_;
    }
  }

  void EndCell() {
    cell_depth_ = 0;
    if (paragraphs_ == 0 && value_type_) text_ = fallback_;
    if (!text_.empty()) {
      if (column_ + static_cast<std::size_t>(cell_repeat_) > kMostSheetColumns) return Fail();
      for (std::int64_t k = 0; k < cell_repeat_; ++k) {
        const std::size_t column = column_ + 1 + static_cast<std::size_t>(k);
        rows_.Cell(column) = text_;
        rows_.Keep(column);
      }
    }
    column_ += static_cast<std::size_t>(cell_repeat_);
  }

  Rows& rows_;
  ReaderEnd& end_;
  const std::string& target_;
  XmlStream* stream_ = nullptr;
  bool found_;
  int inside_;  // tables open from the one read on
  int depth_ = 0;
  int skip_ = 0;  // the depth of an element whose content is passed over, or 0
  std::int64_t row_ = 0;
  std::int64_t row_repeat_ = 1;
  std::size_t column_ = 0;
  int cell_depth_ = 0;
  std::int64_t cell_repeat_ = 1;
  int paragraphs_ = 0;
  int paragraph_depth_ = 0;
  bool space_pending_ = false;
  bool at_start_ = true;
  bool value_type_ = false;
  std::string text_;
  std::string fallback_;
};

// content.xml is the only large part, so it has more parsers than each of a workbook's: W1 as .ods
// took 0.53 s with 4 and 0.40 s with 7.
constexpr unsigned kThreads = 8;

struct ContentJob final : ChunkJob {
  ContentJob(const std::string& target, const TablePlace& start)
      : content(rows, end, target, start), start(start) {}
  XmlHandler& handler() override { return content; }
  void Bind(XmlStream& stream) override { content.set_stream(stream); }
  bool AtRest() const override { return content.AtRest(start); }
  bool Ended() const override { return content.Ended(); }

  ChunkRows rows;
  ReaderEnd end;
  Content<ChunkRows> content;
  const TablePlace& start;
};

// The chunks' rows from the thread that reads the content to the run's, which gives them: one
// chunk's rows go to the sink while the next chunks are unpacked and parsed.
class RowsQueue {
 public:
  static constexpr std::size_t kMostAhead = 8;
  struct Item {
    ChunkRows rows;
    std::int64_t before = 0;
  };

  // The reading side; false once the run's side takes no more.
  bool Push(ChunkRows&& rows, std::int64_t before) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || items_.size() < kMostAhead; });
    if (stopped_) return false;
    items_.push_back({std::move(rows), before});
    changed_.notify_all();
    return true;
  }
  void Finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }
  // The run's side: the next chunk's rows, or false once the reading side has finished.
  bool Take(Item& item) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !items_.empty() || finished_; });
    if (items_.empty()) return false;
    item = std::move(items_.front());
    items_.pop_front();
    changed_.notify_all();
    return true;
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> items_;
  bool finished_ = false;
  bool stopped_ = false;
};

// The table's rows from content.xml, in chunks where it can; whether the table was found.
bool ReadContent(ZipArchive& archive, const std::string& target, SheetRows& rows, ReaderEnd& end) {
  const std::uint64_t count = archive.unpacked();
  TablePlace start;  // where the first chunk ends, and every later one is taken to start
  std::int64_t before = 0;
  bool found = false;
  RowsQueue queue;
  bool threaded = true;
  bool stopped = false;  // by the sink
  ChunkedEnd chunked;
  std::exception_ptr thrown;
  const auto read = [&] {
    try {
      chunked = ParseInChunks(
          archive, "content.xml", "table:table-row",
          [&] { return std::make_unique<ContentJob>(target, start); },
          [&](ChunkJob& job, const ChunkJob* previous) {
            auto& chunk = static_cast<ContentJob&>(job);
            if (previous == nullptr) start = chunk.content.place();
            found = found || chunk.content.found();
            const std::int64_t first = before;
            before += chunk.content.row();
            if (threaded)
              return queue.Push(std::move(chunk.rows), first) ? Join::kJoined : Join::kStop;
            if (chunk.rows.Give(rows, first, end)) return Join::kJoined;
            stopped = true;
            return Join::kStop;
          },
          kThreads);
    } catch (...) {
      thrown = std::current_exception();
    }
    queue.Finish();
  };
  if (std::optional<std::thread> thread = StartThread(read)) {
    struct Ending {
      RowsQueue& queue;
      std::thread& thread;
      ~Ending() {
        queue.Stop();
        thread.join();
      }
    } ending{queue, *thread};
    RowsQueue::Item item;
    while (queue.Take(item)) {
      if (!stopped && !item.rows.Give(rows, item.before, end)) {
        stopped = true;
        queue.Stop();
      }
    }
  } else {
    threaded = false;
    read();
  }
  if (thrown) std::rethrow_exception(thrown);
  // What the sink stopped at, one parser would have stopped at too.
  if (stopped || chunked.kind != ChunkedEnd::Kind::kRedo) return found;
  archive.Recount(count);
  MarkedRows marked(rows, true);
  Content<MarkedRows> content(marked, end, target);
  XmlStream stream(content);
  content.set_stream(stream);
  if (std::optional<ReadFailure> failure =
          stream.Parse(archive, "content.xml", chunked.redo_from)) {
    end.failure = std::move(failure);
  }
  return content.found();
}

}  // namespace

ReaderEnd ReadOds(ZipArchive& archive, SheetRowSink& sink, std::size_t& columns) {
  ReaderEnd end;
  // The parts of an encrypted file are encrypted one by one; the manifest says so.
  const std::optional<std::string> manifest = archive.ReadSmall("META-INF/manifest.xml", 1 << 20);
  if (manifest && manifest->find("encryption-data") != std::string::npos) {
    end.failure = ReadFailure{
        u"パスワードで保護されています。パスワードを外して保存してから指定してください。"};
    return end;
  }
  Settings settings;
  if (archive.Has("settings.xml")) {
    XmlStream stream(settings);
    if ((end.failure = stream.Parse(archive, "settings.xml"))) return end;
  }
  // The active table, or the first where none is named or the name is of none.
  for (const std::string& target : {settings.active, std::string()}) {
    SheetRows rows(sink);
    const bool found = ReadContent(archive, target, rows, end);
    columns = rows.columns();
    if (end.any() || found) return end;
    if (target.empty()) break;
  }
  end.failure = ReadFailure{u"スプレッドシートに表がありません。"};
  return end;
}

}  // namespace mogurappa::sheet
