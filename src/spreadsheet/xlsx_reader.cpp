// SPDX-License-Identifier: MIT

// An Excel workbook's active sheet, read from its parts: the workbook (which sheet, which
// calendar), its relationships (where the parts are), the styles (each cell's number format), the
// shared strings, and the sheet itself as a stream.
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
#include <unordered_map>
#include <vector>

#include "platform/unicode.h"
#include "spreadsheet/chunked_xml.h"
#include "spreadsheet/number_format.h"
#include "spreadsheet/sheet_rows.h"
#include "spreadsheet/xml_stream.h"

namespace mogurappa::sheet {
namespace {

// Transitional and Strict Open XML name the same things in two namespaces each.
bool IsMain(std::string_view space) {
  return space == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
         space == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}
constexpr std::string_view kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kStrictRelationships =
    "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr std::string_view kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";

ReadFailure Damaged() { return {u"ファイルが壊れています（ブックの中身が正しくありません）。"}; }

bool IsTrue(const char* value) {
  return value != nullptr && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

template <class T>
bool ParseNumber(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Text of a cell as Excel stores characters XML cannot hold: "_x000D_" for a CR, "_x005F_" for
// the underscore that would otherwise start one.
void AppendUnescaped(std::string& out, std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return AppendCellText(out, text);
  std::string plain;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned unit = 0;
    if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_' &&
        text.substr(i + 2, 4).find_first_not_of("0123456789abcdefABCDEF") ==
            std::string_view::npos) {
      std::from_chars(text.data() + i + 2, text.data() + i + 6, unit, 16);
      const char16_t c =
          IsSurrogate(static_cast<char16_t>(unit)) ? u'\uFFFD' : static_cast<char16_t>(unit);
      plain += Utf16ToUtf8(std::u16string_view(&c, 1));
      i += 7;
    } else {
      plain.push_back(text[i]);
      ++i;
    }
  }
  AppendCellText(out, plain);
}

class Workbook : public XmlHandler {
 public:
  struct Sheet {
    std::string name;
    std::string id;
  };
  std::vector<Sheet> sheets;
  bool date1904 = false;
  std::size_t active = 0;

  void Start(XmlName name, const XmlAttributes& attributes) override {
    if (!IsMain(name.space)) return;
    if (name.local == "workbookPr") {
      date1904 = IsTrue(Attribute(attributes, {}, "date1904"));
    } else if (name.local == "workbookView" && !view_seen_) {
      view_seen_ = true;
      if (const char* tab = Attribute(attributes, {}, "activeTab")) {
        if (!ParseNumber(std::string_view(tab), active)) active = 0;
      }
    } else if (name.local == "sheet") {
      const char* sheet_name = Attribute(attributes, {}, "name");
      const char* id = Attribute(attributes, kRelationships, "id");
      if (id == nullptr) id = Attribute(attributes, kStrictRelationships, "id");
      sheets.push_back({sheet_name ? sheet_name : "", id ? id : ""});
    }
  }
  void End(XmlName) override {}
  void Text(std::string_view) override {}

 private:
  bool view_seen_ = false;
};

class Relationships : public XmlHandler {
 public:
  std::unordered_map<std::string, std::string> targets;  // by id, as members of the archive
  std::string shared_strings;
  std::string styles;

  void Start(XmlName name, const XmlAttributes& attributes) override {
    if (!name.Is(kPackageRelationships, "Relationship")) return;
    const char* id = Attribute(attributes, {}, "Id");
    const char* type = Attribute(attributes, {}, "Type");
    const char* target = Attribute(attributes, {}, "Target");
    if (id == nullptr || type == nullptr || target == nullptr) return;
    std::string member = target[0] == '/' ? std::string(target + 1) : "xl/" + std::string(target);
    const std::string_view kind(type);
    if (kind.ends_with("/sharedStrings")) shared_strings = member;
    if (kind.ends_with("/styles")) styles = member;
    targets[id] = std::move(member);
  }
  void End(XmlName) override {}
  void Text(std::string_view) override {}
};

class Styles : public XmlHandler {
 public:
  std::vector<NumberFormat> formats;  // by the cell's style index

  void Start(XmlName name, const XmlAttributes& attributes) override {
    if (!IsMain(name.space)) return;
    if (name.local == "numFmt") {
      int id = 0;
      const char* id_text = Attribute(attributes, {}, "numFmtId");
      const char* code = Attribute(attributes, {}, "formatCode");
      if (id_text != nullptr && code != nullptr && ParseNumber(std::string_view(id_text), id)) {
        codes_[id] = FormatOfCode(code);
      }
    } else if (name.local == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name.local == "xf" && in_cell_xfs_) {
      int id = 0;
      const char* id_text = Attribute(attributes, {}, "numFmtId");
      if (id_text != nullptr) ParseNumber(std::string_view(id_text), id);
      const auto code = codes_.find(id);
      formats.push_back(code != codes_.end() ? code->second : BuiltInFormat(id));
    }
  }
  void End(XmlName name) override {
    if (IsMain(name.space) && name.local == "cellXfs") in_cell_xfs_ = false;
  }
  void Text(std::string_view) override {}

 private:
  std::unordered_map<int, NumberFormat> codes_;
  bool in_cell_xfs_ = false;
};

// The text of an <si> or <is>: its <t>, or the <t> of each of its runs, without the phonetic
// readings (<rPh>) Japanese Excel keeps beside them.
class RichText {
 public:
  void Start(std::string_view local) {
    if (local == "rPh") ++phonetic_;
    if (local == "t" && phonetic_ == 0) {
      in_t_ = true;
      t_.clear();
    }
  }
  void End(std::string_view local, std::string& out) {
    if (local == "rPh") --phonetic_;
    if (local == "t" && in_t_) {
      in_t_ = false;
      AppendUnescaped(out, t_);
    }
  }
  void Text(std::string_view text) {
    if (in_t_) t_.append(text);
  }
  bool AtRest() const { return phonetic_ == 0 && !in_t_; }

 private:
  int phonetic_ = 0;
  bool in_t_ = false;
  std::string t_;
};

class SharedStrings final : public XmlHandler {
 public:
  std::string text;
  // Where each string starts in `text`; the archive's limit keeps it below 4 GiB, and a workbook of
  // a million strings keeps 4 MB less.
  std::vector<std::uint32_t> starts;

  void Start(XmlName name, const XmlAttributes&) override {
    if (!IsMain(name.space)) return;
    if (name.local == "si") {
      in_si_ = true;
      starts.push_back(static_cast<std::uint32_t>(text.size()));
    } else if (in_si_) {
      rich_.Start(name.local);
    }
  }
  void End(XmlName name) override {
    if (!IsMain(name.space)) return;
    if (name.local == "si") {
      in_si_ = false;
    } else if (in_si_) {
      rich_.End(name.local, text);
    }
  }
  void Text(std::string_view t) override {
    if (in_si_) rich_.Text(t);
  }
  std::optional<std::string_view> At(std::size_t index) const {
    if (index >= starts.size()) return std::nullopt;
    const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : text.size();
    return std::string_view(text).substr(starts[index], end - starts[index]);
  }
  bool AtRest() const { return !in_si_ && rich_.AtRest(); }
  // Read again from the start by one parser, only the strings from the mark on are new.
  void Mark() override {
    text.clear();
    starts.clear();
  }

 private:
  bool in_si_ = false;
  RichText rich_;
};

// The shared strings as they come in, in blocks that never move once in, so that the run's thread
// gives the rows from the first strings while the later ones are still being read: LibreOffice
// and Excel write a string where it is first used, so the rows need them about in that order.
class StringTable {
 public:
  // The strings' side.
  void Add(SharedStrings&& block) {
    block.text.shrink_to_fit();
    std::lock_guard lock(mutex_);
    const std::uint64_t count = block.starts.size();
    blocks_.push_back(std::move(block));
    count_ += count;
    changed_.notify_all();
  }
  // How the strings ended, and what they unpacked.
  void Finish(std::optional<ReadFailure> failure, std::uint64_t unpacked,
              std::exception_ptr thrown) {
    std::lock_guard lock(mutex_);
    done_ = true;
    failure_ = std::move(failure);
    unpacked_ = unpacked;
    thrown_ = thrown;
    changed_.notify_all();
  }

  // The run's side: the string, once it is in, or nothing once every string is in and it is not.
  std::optional<std::string_view> At(std::uint64_t index) {
    if (index >= seen_count_) See(index);
    if (index >= seen_count_) return std::nullopt;
    auto block = std::upper_bound(seen_.begin(), seen_.end(), index,
                                  [](std::uint64_t i, const Seen& b) { return i < b.first; });
    --block;
    return block->strings->At(static_cast<std::size_t>(index - block->first));
  }
  bool done() {
    std::lock_guard lock(mutex_);
    return done_;
  }
  // Once every string is in: how they ended.
  const std::optional<ReadFailure>& Wait() {
    See(UINT64_MAX);
    if (thrown_) std::rethrow_exception(thrown_);
    return failure_;
  }
  std::uint64_t unpacked() const { return unpacked_; }

 private:
  struct Seen {
    std::uint64_t first;
    const SharedStrings* strings;
  };

  // Waits until the string `index` is in or every string is.
  void See(std::uint64_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_ || count_ > index; });
    for (std::size_t k = seen_.size(); k < blocks_.size(); ++k) {
      seen_.push_back({seen_count_, &blocks_[k]});
      seen_count_ += blocks_[k].starts.size();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<SharedStrings> blocks_;
  std::uint64_t count_ = 0;
  bool done_ = false;
  std::optional<ReadFailure> failure_;
  std::uint64_t unpacked_ = 0;
  std::exception_ptr thrown_;
  // The run's thread's own view of the blocks in.
  std::vector<Seen> seen_;
  std::uint64_t seen_count_ = 0;
};

// "C5" from column 3 and row 5.
std::string CellName(std::size_t column, std::int64_t row) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return letters + std::to_string(row);
}

// The column of a reference such as "C5", or 0 where it is none.
std::size_t ColumnOf(std::string_view reference) {
  std::size_t column = 0;
  std::size_t i = 0;
  for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
    column = column * 26 + static_cast<std::size_t>(reference[i] - 'A' + 1);
    if (column > kMostSheetColumns) return 0;
  }
  return i > 0 && i < reference.size() ? column : 0;
}

// The rows of the sheet as they are read, before the shared strings are there: records in a byte
// stream, a shared string as its index, numbers as varints. The sheet is read on a thread of its
// own while the shared strings are read on the run's, and the rows are given from the records once
// the strings are in; in W1's workbook (a sheet of 41 MB and shared strings of 47 MB) the two took
// about the same time. The records are a few bytes a cell, so a sheet read ahead whole costs a
// fraction of its strings.
enum Record : char {
  kPiece = 'P',   // the archive's unpacked bytes before the next piece of the sheet is parsed
  kRow = 'R',     // a row begins: its number
  kEndRow = 'E',  // and ends
  kShared = 'S',  // a cell: its column, the index of its shared string
  kText = 'T',    // a cell: its column, its text's size, the text
};

void PutNumber(std::string& out, std::uint64_t n) {
  for (; n >= 0x80; n >>= 7) out.push_back(static_cast<char>(n | 0x80));
  out.push_back(static_cast<char>(n));
}

std::uint64_t TakeNumber(std::string_view& in) {
  std::uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(in.front());
    in.remove_prefix(1);
    n |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if (byte < 0x80) return n;
  }
}

// Where the sheet's records go: the queue to the run's thread, a chunk's own records, or nowhere.
class RecordOut {
 public:
  virtual std::string& record() = 0;
  // After each whole record.
  virtual void RecordDone() = 0;
  virtual bool cancelled() = 0;

 protected:
  ~RecordOut() = default;
};

class ChunkRecords final : public RecordOut {
 public:
  std::string records;
  std::string& record() override { return records; }
  void RecordDone() override {}
  bool cancelled() override { return false; }
};

class NoRecords final : public RecordOut {
 public:
  std::string& record() override { return scratch_; }
  void RecordDone() override { scratch_.clear(); }
  bool cancelled() override { return false; }

 private:
  std::string scratch_;
};

// The records from the sheet's thread to the run's, in pieces. The reader never waits for the run
// until the strings are in; after that it keeps at most a few pieces ahead, so that a sheet without
// shared strings costs no more memory than before.
class RecordQueue final : public RecordOut {
 public:
  static constexpr std::size_t kPieceSize = 64 * 1024;
  static constexpr std::size_t kMostAhead = 16;

  // The reader's side: the record being written, handed on once the piece is full.
  std::string& record() override { return writing_; }
  void RecordDone() override {
    if (writing_.size() >= kPieceSize) Hand(false);
  }
  void Finish() { Hand(true); }
  bool cancelled() override {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }

  // The run's side.
  void Draining() {
    std::lock_guard lock(mutex_);
    draining_ = true;
    changed_.notify_all();
  }
  void Cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
  }
  // The next piece, or false once the reader has finished and every piece is taken.
  bool Take(std::string& piece) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !pieces_.empty() || finished_; });
    if (pieces_.empty()) return false;
    piece = std::move(pieces_.front());
    pieces_.pop_front();
    changed_.notify_all();
    return true;
  }

 private:
  void Hand(bool last) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || !draining_ || pieces_.size() < kMostAhead; });
    if (!writing_.empty()) pieces_.push_back(std::move(writing_));
    writing_.clear();
    writing_.reserve(kPieceSize + 256);
    finished_ = last;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pieces_;
  bool draining_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
  std::string writing_;
};

// The sheet read into records: every check on the XML is made here, in file order, and the
// reading stops at the first fault as it would with the rows given at once; a fault only the
// shared strings can show (an index past them) is found when the records are given.
class Sheet : public XmlHandler {
 public:
  Sheet(RecordOut& out, ReaderEnd& end, const std::string& name,
        const std::vector<NumberFormat>& formats, bool date1904)
      : out_(&out), end_(end), name_(name), formats_(formats), date1904_(date1904) {}
  void set_stream(XmlStream& stream) { stream_ = &stream; }
  // Records go nowhere until the stream's mark, then to where they went.
  void QuietUntilMark(RecordOut& quiet) {
    after_mark_ = out_;
    out_ = &quiet;
  }
  void Mark() override {
    if (after_mark_ != nullptr) out_ = after_mark_;
  }
  bool AtRest() const { return !in_row_ && !in_cell_ && !in_v_ && !in_is_ && rich_.AtRest(); }
  std::int64_t first_row() const { return first_row_; }
  std::int64_t last_row() const { return row_; }

  bool Piece(std::uint64_t unpacked) override {
    if (out_->cancelled()) return false;
    out_->record().push_back(kPiece);
    PutNumber(out_->record(), unpacked);
    out_->RecordDone();
    return true;
  }

  void Start(XmlName name, const XmlAttributes& attributes) override {
    if (!IsMain(name.space)) return;
    const std::string_view local = name.local;
    if (local == "c" && in_row_) {
      in_cell_ = true;
      type_ = Type::kNumber;
      style_ = 0;
      value_.clear();
      inline_.clear();
      std::size_t column = column_ + 1;
      for (const char** a = attributes.raw; *a != nullptr; a += 2) {
        const std::string_view attribute(*a);
        if (attribute == "r") {
          column = ColumnOf(a[1]);
        } else if (attribute == "s") {
          if (!ParseNumber(std::string_view(a[1]), style_)) style_ = 0;
        } else if (attribute == "t") {
          type_ = TypeOf(a[1]);
        }
      }
      if (column <= column_ || column > kMostSheetColumns) return Fail(Damaged());
      column_ = column;
    } else if (local == "v" && in_cell_) {
      in_v_ = true;
    } else if (local == "is" && in_cell_) {
      in_is_ = true;
    } else if (in_is_) {
      rich_.Start(local);
    } else if (local == "row") {
      std::int64_t number = row_ + 1;
      if (const char* r = Attribute(attributes, {}, "r")) {
        if (!ParseNumber(std::string_view(r), number)) return Fail(Damaged());
      }
      if (number <= row_) return Fail(Damaged());
      if (first_row_ == 0) first_row_ = number;
      row_ = number;
      in_row_ = true;
      column_ = 0;
      out_->record().push_back(kRow);
      PutNumber(out_->record(), static_cast<std::uint64_t>(number));
      out_->RecordDone();
    }
  }

  void End(XmlName name) override {
    if (!IsMain(name.space)) return;
    const std::string_view local = name.local;
    if (local == "v") {
      in_v_ = false;
    } else if (local == "is") {
      in_is_ = false;
    } else if (in_is_) {
      rich_.End(local, inline_);
    } else if (local == "c" && in_cell_) {
      in_cell_ = false;
      EndCell();
    } else if (local == "row" && in_row_) {
      in_row_ = false;
      out_->record().push_back(kEndRow);
      out_->RecordDone();
    }
  }

  void Text(std::string_view text) override {
    if (in_v_) {
      value_.append(text);
    } else if (in_is_) {
      rich_.Text(text);
    }
  }

 private:
  enum class Type { kNumber, kShared, kString, kInline, kBoolean, kError, kDate };

  static Type TypeOf(std::string_view t) {
    if (t == "s") return Type::kShared;
    if (t == "str") return Type::kString;
    if (t == "inlineStr") return Type::kInline;
    if (t == "b") return Type::kBoolean;
    if (t == "e") return Type::kError;
    if (t == "d") return Type::kDate;
    return Type::kNumber;
  }

  void Fail(ReadFailure failure) {
    end_.failure = std::move(failure);
    stream_->Stop();
  }

  void Unlisted() {
    end_.unlisted = UnlistedFormat{Utf8ToUtf16(name_), CellName(column_, row_)};
    stream_->Stop();
  }

  void EndCell() {
    text_.clear();
    switch (type_) {
      case Type::kShared: {
        std::size_t index = 0;
        if (value_.empty()) return;
        if (!ParseNumber(std::string_view(value_), index)) return Fail(Damaged());
        out_->record().push_back(kShared);
        PutNumber(out_->record(), column_);
        PutNumber(out_->record(), index);
        out_->RecordDone();
        return;
      }
      case Type::kString:
        AppendUnescaped(text_, value_);
        break;
      case Type::kInline:
        text_.swap(inline_);
        break;
      case Type::kBoolean:
        if (value_.empty()) return;
        text_ = value_ == "0" ? "FALSE" : "TRUE";
        break;
      case Type::kError:
        text_ = value_;
        break;
      case Type::kDate:
        // A date written as text (ISO 8601) rather than a serial: no program of the users' writes
        // it, so its shown text is left to a CSV export.
        if (value_.empty()) return;
        return Unlisted();
      case Type::kNumber: {
        if (value_.empty()) return;  // a cell with a style and nothing in it
        double number = 0;
        if (!ParseNumber(std::string_view(value_), number)) return Fail(Damaged());
        const NumberFormat format = style_ < formats_.size() ? formats_[style_] : NumberFormat{};
        std::optional<std::string> text = FormatNumber(number, format, date1904_);
        if (!text) return Unlisted();
        text_ = std::move(*text);
        break;
      }
    }
    if (text_.empty()) return;
    std::string& record = out_->record();
    record.push_back(kText);
    PutNumber(record, column_);
    PutNumber(record, text_.size());
    record += text_;
    out_->RecordDone();
  }

  XmlStream* stream_ = nullptr;
  RecordOut* out_;
  RecordOut* after_mark_ = nullptr;
  ReaderEnd& end_;
  const std::string& name_;
  const std::vector<NumberFormat>& formats_;
  bool date1904_;
  std::int64_t first_row_ = 0;  // of those read, 0 for none
  std::int64_t row_ = 0;
  std::size_t column_ = 0;
  bool in_row_ = false;
  bool in_cell_ = false;
  bool in_v_ = false;
  bool in_is_ = false;
  Type type_ = Type::kNumber;
  std::size_t style_ = 0;
  std::string value_;
  std::string inline_;
  std::string text_;
  RichText rich_;
};

// The sheet and its shared strings are read at once, each by this many parsers at most: more
// gave W1 little and took it past 55 MB.
constexpr unsigned kThreadsEach = 4;

// One chunk of the sheet, read into records of its own.
struct SheetJob final : ChunkJob {
  SheetJob(const std::string& name, const std::vector<NumberFormat>& formats, bool date1904)
      : sheet(records, end, name, formats, date1904) {}
  XmlHandler& handler() override { return sheet; }
  void Bind(XmlStream& stream) override { sheet.set_stream(stream); }
  bool AtRest() const override { return sheet.AtRest(); }

  ChunkRecords records;
  ReaderEnd end;
  Sheet sheet;
  std::int64_t last_row = 0;  // of this chunk or the ones before, once joined
};

// The sheet's thread: its own reader of the archive, its own parsers; whatever ends the reading,
// the queue is finished.
struct SheetAhead {
  RecordQueue queue;
  ReaderEnd end;  // the faults found in the sheet itself
  std::exception_ptr thrown;
  std::thread thread;

  void Read(ZipArchive& archive, const std::string& member, const std::string& name,
            const std::vector<NumberFormat>& formats, bool date1904) {
    try {
      const std::uint64_t start = archive.unpacked();
      const ChunkedEnd chunked = ParseInChunks(
          archive, member, "row",
          [&] { return std::make_unique<SheetJob>(name, formats, date1904); },
          [&](ChunkJob& job, const ChunkJob* before) {
            auto& chunk = static_cast<SheetJob&>(job);
            const std::int64_t last = before ? static_cast<const SheetJob*>(before)->last_row : 0;
            // Rows out of order across a cut are left to one parser, which names the fault; so is
            // a chunk whose first row has no number, which the chunk took for row 1.
            if (chunk.sheet.first_row() != 0 && chunk.sheet.first_row() <= last) return Join::kRedo;
            chunk.last_row = chunk.sheet.first_row() != 0 ? chunk.sheet.last_row() : last;
            if (queue.cancelled()) return Join::kStop;
            queue.record() += chunk.records.records;
            queue.RecordDone();
            return queue.cancelled() ? Join::kStop : Join::kJoined;
          },
          kThreadsEach);
      if (chunked.kind == ChunkedEnd::Kind::kRedo) {
        // One parser from the start, its records given only from the first chunk not joined.
        archive.Recount(start);
        NoRecords quiet;
        Sheet handler(queue, end, name, formats, date1904);
        handler.QuietUntilMark(quiet);
        XmlStream stream(handler);
        handler.set_stream(stream);
        if (std::optional<ReadFailure> failure = stream.Parse(archive, member, chunked.redo_from)) {
          end.failure = std::move(failure);
        }
      }
    } catch (...) {
      thrown = std::current_exception();
    }
    queue.Finish();
  }

  // However the run's side ends, even by an exception, the thread ends first.
  ~SheetAhead() {
    if (thread.joinable()) {
      queue.Cancel();
      thread.join();
    }
  }
};

// The rows from the records, with the strings as they come in. What the one thread would have
// found first still wins: a fault of the shared strings before anything of the sheet, then the
// limit of 200 MB at the last piece of the sheet given, counting the strings as unpacked before
// the sheet, then what ended the rows.
void GiveRows(SheetAhead& ahead, StringTable& strings, SheetRows& rows, ReaderEnd& end) {
  ahead.queue.Draining();
  std::uint64_t last_piece = 0;
  const auto settle = [&] {
    if (const std::optional<ReadFailure>& failure = strings.Wait()) {
      end = ReaderEnd{failure, std::nullopt, false};
    } else if (last_piece + strings.unpacked() > ZipArchive::kMostUnpacked) {
      end = ReaderEnd{ReadFailure{u"展開すると 200 MB を超えるので、読みません。"}, std::nullopt,
                      false};
    }
  };
  std::string piece;
  std::int64_t row = 0;
  while (ahead.queue.Take(piece)) {
    std::string_view in(piece);
    while (!in.empty()) {
      const char record = in.front();
      in.remove_prefix(1);
      switch (record) {
        case kPiece:
          last_piece = TakeNumber(in);
          if (strings.done() && !strings.Wait() &&
              last_piece + strings.unpacked() > ZipArchive::kMostUnpacked) {
            return settle();
          }
          break;
        case kRow:
          row = static_cast<std::int64_t>(TakeNumber(in));
          rows.BeginRow();
          break;
        case kEndRow:
          if (!rows.EndRow(row, 1, end)) return settle();
          break;
        case kShared: {
          const auto column = static_cast<std::size_t>(TakeNumber(in));
          const std::uint64_t index = TakeNumber(in);
          const std::optional<std::string_view> text = strings.At(index);
          if (!text) {
            end.failure = Damaged();
            return settle();
          }
          if (text->empty()) break;
          rows.Cell(column).assign(*text);
          rows.Keep(column);
          break;
        }
        default: {  // kText
          const auto column = static_cast<std::size_t>(TakeNumber(in));
          const auto size = static_cast<std::size_t>(TakeNumber(in));
          rows.Cell(column).assign(in.substr(0, size));
          rows.Keep(column);
          in.remove_prefix(size);
          break;
        }
      }
    }
  }
  if (ahead.thread.joinable()) ahead.thread.join();
  if (ahead.thrown) std::rethrow_exception(ahead.thrown);
  end.failure = std::move(ahead.end.failure);
  end.unlisted = std::move(ahead.end.unlisted);
  settle();
}

// Reads a whole part into the handler.
std::optional<ReadFailure> ParsePart(ZipArchive& archive, const std::string& member,
                                     XmlHandler& handler) {
  XmlStream stream(handler);
  return stream.Parse(archive, member);
}

struct StringsJob final : ChunkJob {
  XmlHandler& handler() override { return strings; }
  void Bind(XmlStream&) override {}
  bool AtRest() const override { return strings.AtRest(); }
  SharedStrings strings;
};

// The shared strings into the table, in chunks as they are joined; whatever happens, the table
// is finished.
void ReadStrings(ZipArchive& archive, const std::string& member, StringTable& table) {
  const std::uint64_t start = archive.unpacked();
  std::optional<ReadFailure> failure;
  try {
    const ChunkedEnd chunked = ParseInChunks(
        archive, member, "si", [] { return std::make_unique<StringsJob>(); },
        [&](ChunkJob& job, const ChunkJob*) {
          table.Add(std::move(static_cast<StringsJob&>(job).strings));
          return Join::kJoined;
        },
        kThreadsEach);
    if (chunked.kind == ChunkedEnd::Kind::kRedo) {
      // One parser from the start; the strings from the first chunk not joined on are new.
      archive.Recount(start);
      SharedStrings rest;
      XmlStream stream(rest);
      failure = stream.Parse(archive, member, chunked.redo_from);
      if (!failure) table.Add(std::move(rest));
    }
  } catch (...) {
    table.Finish(std::nullopt, 0, std::current_exception());
    return;
  }
  table.Finish(std::move(failure), archive.unpacked() - start, nullptr);
}

}  // namespace

ReaderEnd ReadXlsx(ZipArchive& archive, SheetRowSink& sink, std::size_t& columns) {
  ReaderEnd end;
  Workbook workbook;
  if ((end.failure = ParsePart(archive, "xl/workbook.xml", workbook))) return end;
  if (workbook.sheets.empty()) {
    end.failure = ReadFailure{u"ブックにシートがありません。"};
    return end;
  }
  Relationships relationships;
  if ((end.failure = ParsePart(archive, "xl/_rels/workbook.xml.rels", relationships))) return end;
  const Workbook::Sheet& sheet =
      workbook.sheets[workbook.active < workbook.sheets.size() ? workbook.active : 0];
  const auto target = relationships.targets.find(sheet.id);
  if (target == relationships.targets.end() || !archive.Has(target->second)) {
    end.failure = Damaged();
    return end;
  }
  Styles styles;
  if (!relationships.styles.empty() && archive.Has(relationships.styles)) {
    if ((end.failure = ParsePart(archive, relationships.styles, styles))) return end;
  }
  std::unique_ptr<ZipArchive> shared = archive.Share();
  if (!shared) {
    end.failure = Damaged();
    return end;
  }
  SheetAhead ahead;
  const auto read_sheet = [&] {
    ahead.Read(*shared, target->second, sheet.name, styles.formats, workbook.date1904);
  };
  if (std::optional<std::thread> thread = StartThread(read_sheet))
    ahead.thread = std::move(*thread);
  // The strings on a thread of their own too, so that this one gives the rows as they come in.
  StringTable strings;
  const auto read_strings = [&] {
    if (!relationships.shared_strings.empty() && archive.Has(relationships.shared_strings)) {
      ReadStrings(archive, relationships.shared_strings, strings);
    } else {
      strings.Finish(std::nullopt, 0, nullptr);
    }
  };
  std::thread strings_thread;
  if (std::optional<std::thread> thread = StartThread(read_strings)) {
    strings_thread = std::move(*thread);
  } else {
    read_strings();
  }
  struct JoinStrings {
    std::thread& thread;
    ~JoinStrings() {
      if (thread.joinable()) thread.join();
    }
  } join_strings{strings_thread};
  // Where no thread could be started for the sheet, it is read here, its records kept whole
  // until the rows are given.
  if (!ahead.thread.joinable()) read_sheet();
  SheetRows rows(sink);
  GiveRows(ahead, strings, rows, end);
  columns = rows.columns();
  return end;
}

}  // namespace mogurappa::sheet
