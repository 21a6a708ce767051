// SPDX-License-Identifier: MIT
#include "generation_run.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "generation/event_assembler.h"
#include "generation/placeholders.h"
#include "generation/start_number.h"
#include "generation/vector_width.h"
#include "platform/file_io.h"
#include "platform/unicode.h"
#include "spreadsheet/spreadsheet.h"
#include "text/cp932.h"
#include "text/text_file.h"
#include "text/text_format.h"

namespace mogurappa {
namespace {

std::u16string Digits(std::int64_t n) { return Utf8ToUtf16(std::to_string(n)); }

GenerationOutcome Warning(std::u16string text) {
  return {GenerationOutcome::Kind::kWarning, std::move(text), {}};
}

GenerationOutcome Notice(std::u16string_view description) {
  return {GenerationOutcome::Kind::kNotice,
          kUnexpectedError + (u"\r\n" + std::u16string(description)),
          {}};
}

std::u16string FieldCountWarning(int count, std::int64_t line, std::size_t fields) {
  return u"最大置換番号#" + Digits(count) + u"#　と　CSVファイル" + Digits(line) + u"行目の項目数" +
         Digits(static_cast<std::int64_t>(fields)) + u"が一致していません。\r\n読込を中止します。";
}

std::u16string OverflowWarning(std::int64_t line) {
  return Digits(line) +
         u"行目の作業時に条件イベント番号が9999を超えてしまいました。作業を中止します。";
}

std::u16string Delimiter(const GenerationInput& input) {
  if (input.comma_selected) return u",";
  if (input.tab_selected) return u"\t";
  return u"";
}

// What every reading of the CSV file works with, once the checks have passed.
struct RunSetup {
  const GenerationInput& input;
  std::int32_t start;
  int count;
  std::u16string delimiter;
  std::filesystem::path target;
  OutputEncoding encoding;
  // A FIFO, a device or a descriptor cannot take back what it was given: the whole file is first
  // read with every check but nothing written, so that a warning leaves it untouched and a second
  // reading in another format does not write the events twice.
  bool written_into = false;
};

// The first character of the text that code page 932 cannot hold, a surrogate pair as one.
std::optional<std::u16string> FirstLostCharacter(std::u16string_view text) {
  std::vector<std::u16string> first = LostInCp932(text, 1);
  if (first.empty()) return std::nullopt;
  return std::move(first.front());
}

std::u16string LostNotice(std::size_t count, std::int64_t line, const std::u16string& first) {
  return u"「?」にした文字が " + Digits(static_cast<std::int64_t>(count)) +
         u" 個あります（最初は " + Digits(line) + u" 行目の「" + first + u"」）。";
}

// The whole megabytes of the events go to the file on a thread of its own while the next ones
// are put together: the kernel's copy into the page cache is about half of a large run. Nothing
// of it shows: the output is written in the same pieces and order, a failed write is recorded by
// the FileReplacement as on one thread and reported only by its Commit, after the remaining
// lines were checked; Finish hands the output back before anything else touches it, and a run
// that ends early drops what was not written yet and waits for the write under way, so the
// temporary file is gone when the run returns. Where no thread can be started, the writes are
// made on the caller's thread.
class WriteBehind {
 public:
  WriteBehind(FileReplacement& output, std::size_t capacity)
      : output_(output), capacity_(capacity) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread for this run (a limit on processes, no memory for its stack): the writes are
      // made on the caller's thread.
    }
  }
  ~WriteBehind() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      state_ = State::kDropped;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Writes the first `whole` bytes of the block, which keeps the rest.
  void Write(OutputBlock& block, std::size_t whole) {
    if (!thread_.joinable()) {
      output_.Write(block.bytes().substr(0, whole));
      block.DropFront(whole);
      return;
    }
    OutputBlock next;
    {
      std::unique_lock<std::mutex> hold(lock_);
      // A fixed number of blocks, so memory stays the same however slow the file is.
      changed_.wait(hold, [&] { return !free_.empty() || made_ < kSpareBlocks; });
      if (failure_) std::rethrow_exception(failure_);
      if (free_.empty()) {
        ++made_;
      } else {
        next = std::move(free_.back());
        free_.pop_back();
      }
    }
    next.clear();
    next.Room(capacity_);
    next.Append(block.bytes().substr(whole));
    block.End(block.Room(0) - (block.size() - whole));
    {
      const std::lock_guard<std::mutex> hold(lock_);
      full_.push_back(std::move(block));
    }
    changed_.notify_all();
    block = std::move(next);
  }

  // Once every block handed over is written; the output is the caller's again.
  void Finish() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      state_ = State::kFinishing;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // One block written while the next is filled: with a second spare one the whole-process lines
  // took 0.89 to 1.06 of this one's time, within the spread of the timings, and a megabyte more.
  static constexpr int kSpareBlocks = 1;
  enum class State { kRunning, kFinishing, kDropped };

  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      changed_.wait(hold, [&] { return state_ != State::kRunning || !full_.empty(); });
      if (state_ == State::kDropped || full_.empty()) return;
      OutputBlock block = std::move(full_.front());
      full_.pop_front();
      hold.unlock();
      std::exception_ptr failure;
      try {
        output_.Write(block.bytes());
      } catch (...) {
        // No memory for the text of a failed write: the run ends with it at the next hand-over,
        // as it would have at this write, instead of the whole program.
        failure = std::current_exception();
      }
      hold.lock();
      if (failure && !failure_) failure_ = failure;
      free_.push_back(std::move(block));
      changed_.notify_all();
    }
  }

  FileReplacement& output_;
  const std::size_t capacity_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<OutputBlock> full_;
  std::vector<OutputBlock> free_;
  int made_ = 0;
  State state_ = State::kRunning;
  std::exception_ptr failure_;
  std::thread thread_;
};

// The run learns the CSV file's format as it reads (text_format.h): a reading that meets bytes
// its format cannot hold ends with the format they show instead, and the file is read again.
using PassResult = std::variant<GenerationOutcome, TextFormat>;

// The last bytes, tmp.txt replaced, and the notice of the characters written as "?".
GenerationOutcome WriteLastAndReplace(FileReplacement& output, const OutputBlock& block,
                                      std::size_t lost, std::int64_t first_lost_line,
                                      const std::optional<std::u16string>& first_lost) {
  output.Write(block.bytes());
  if (!output.Commit(FileReplacement::Durability::kNoSync)) return Notice(output.error());
  GenerationOutcome written{GenerationOutcome::Kind::kWritten, {}, output.target()};
  if (lost > 0) written.message = LostNotice(lost, first_lost_line, first_lost.value_or(u"?"));
  return written;
}

// One reading of the CSV file in one format, to its end or its first warning, with tmp.txt
// replaced only at the end. Each line is taken into the form the assembler reads (TakeLine),
// checked, made into its event (AppendLineEvent), and the events go out a megabyte at a time
// (WriteWholeMegabytes); Finish makes the outcome.
// check_only: the checks alone, with nothing written; a pass that finds nothing to stop the run
// then ends with an outcome kWritten.
class CsvPass {
 public:
  CsvPass(const RunSetup& setup, TextReader& csv, const TextFormat& format, bool check_only)
      : setup_(setup),
        csv_(csv),
        format_(format),
        check_only_(check_only),
        utf8_(LinesInUtf8(format.encoding)),
        // UTF-8 for UTF-8: each line straight to the bytes the event holds, with no code page 932
        // in between, which cost two more passes over every byte.
        utf8_for_utf8_(utf8_ && setup.encoding == OutputEncoding::kUtf8),
        output_(setup.target),
        assembler_(setup.input.event_template, setup.count, setup.delimiter, setup.encoding) {
    csv_.SetFormat(format);
    // The events go straight to a temporary file that replaces tmp.txt only once every line has
    // passed its checks. A failing write is not reported at once: the remaining lines are still
    // checked, so that a bad line shows its own warning, as it would had nothing been written
    // yet.
    if (!check_only_) output_.Begin();
    if (utf8_for_utf8_) {
      assembler_.TakeLinesInUtf8();
    } else if (utf8_) {
      assembler_.TakeLinesWithMarkers();
    }
    // The conversion of every line looks at each of its bytes and finds what is no UTF-8, so
    // the watch need not look at them again. That a file is no UTF-8 is then found at its line,
    // not as soon as the block that holds it is read; the outcome is the same, since the lines in
    // front warn alike in either encoding and nothing of this reading is kept.
    if (utf8_) csv_.CheckLinesForUtf8();
    // The events of about a megabyte of lines go to the file at a time, so memory stays the same
    // however many events there are; the writes overlap the assembly of the next ones
    // (WriteBehind), which took a fifth to a third off the whole process of the benchmark's runs.
    block_.Room(kBlockCapacity);
    block_.Append("\r\n");  // the empty entry at index 0
    if (!check_only_) writer_.emplace(output_, kBlockCapacity);
  }

  PassResult Run() {
    static_assert(TextReader::kLineSlack >= EventAssembler::kLineSlack);
    std::string_view line;
    while (csv_.ReadLineInPlace(line)) {
      if (FormatChanged()) return FormatNow();
      ++position_;
      // Bytes of either encoding decode to no characters only when there are none.
      if (line.empty()) {
        ++empty_lines_pending_;
        continue;
      }
      const std::string_view undecoded = line;
      bool marker_character = false;
      bool plain_bytes = false;
      if (!TakeLine(line, marker_character, plain_bytes)) return FormatNow();
      const std::size_t field_count = assembler_.Scan(line, fields_, plain_bytes);
      if (field_count != static_cast<std::size_t>(setup_.count)) {
        return Warning(FieldCountWarning(setup_.count, position_, field_count));
      }
      const std::int64_t event_number = setup_.start + position_ - 1;
      if (event_number > kMaxEventNumber) return Warning(OverflowWarning(position_));
      any_event_ = true;
      if (check_only_) continue;
      AppendLineEvent(static_cast<int>(event_number), undecoded, line, marker_character);
      WriteWholeMegabytes();
    }
    return Finish();
  }

 private:
  static constexpr std::size_t kBlockCapacity = 2 * FileReplacement::kBufferSize;

  // The format the bytes seen so far show; the file is read ahead in blocks, so a byte that
  // changes it is seen before the lines in front of it are worked on. A mark decides alone. A
  // warning never waits for the end of the file: how the lines are cut and their fields do not
  // depend on the encoding, since a delimiter, a CR and an LF are one byte in both and never
  // part of a longer character.
  TextFormat FormatNow() const {
    return format_.mark ? format_ : csv_.watch().Format(std::nullopt);
  }
  bool FormatChanged() const { return FormatNow() != format_; }

  // The line in the form the assembler reads, or false where its bytes showed the file to be in
  // another format. marker_character: a line in UTF-8 that holds the character whose byte is the
  // marker. plain_bytes: a line in UTF-8 turned into code page 932 bytes that all come back
  // unchanged, but the markers (EventAssembler::Scan).
  MOGURAPPA_ALWAYS_INLINE bool TakeLine(std::string_view& line, bool& marker_character,
                                        bool& plain_bytes) {
    if (utf8_for_utf8_) {
      // A lost character becomes a marker, a byte never part of UTF-8: no placeholder or
      // delimiter contains it, just as none contains the character it stands for.
      // Into a buffer that is never filled first: the conversion writes every byte it keeps.
      const std::size_t room = Utf8AsCp932Utf8Room(line.size()) + EventAssembler::kLineSlack;
      if (in_utf8_room_ < room) {
        in_utf8_room_ = std::max(room, 2 * in_utf8_room_);
        in_utf8_ = std::make_unique_for_overwrite<char[]>(in_utf8_room_);
      }
      std::size_t lost = 0;
      bool valid = true;
      const std::size_t size =
          Utf8AsCp932Utf8(line, in_utf8_.get(), kLostMarker, lost, valid, three_bytes_);
      if (!valid) {
        csv_.LineNotUtf8();
        if (FormatChanged()) return false;
      }
      std::memset(in_utf8_.get() + size, 0, EventAssembler::kLineSlack);
      line = std::string_view(in_utf8_.get(), size);
    } else if (utf8_) {
      // Into code page 932 first: what it cannot hold becomes a marker, which no placeholder or
      // delimiter contains, just as the character it stands for; so the passes find the same.
      transcoded_.clear();
      bool valid = true;
      bool extra_singles = false;
      const std::size_t lost =
          AppendUtf8AsCp932(line, transcoded_, kLostMarker, &valid, three_bytes_, &extra_singles);
      if (!valid) {
        csv_.LineNotUtf8();
        if (FormatChanged()) return false;
      }
      const std::size_t size = transcoded_.size();
      // The marker's own character is one of the extra single bytes, which nearly no line holds.
      plain_bytes = !extra_singles;
      if (extra_singles &&
          (lost > 0 ? static_cast<std::size_t>(
                          std::count(transcoded_.begin(), transcoded_.end(), kLostMarker)) != lost
                    : std::memchr(transcoded_.data(), kLostMarker, size) != nullptr)) {
        marker_character = true;
      }
      transcoded_.append(EventAssembler::kLineSlack, '\0');
      line = std::string_view(transcoded_.data(), size);
    }
    return true;
  }

  MOGURAPPA_ALWAYS_INLINE void AppendLineEvent(int event_number, std::string_view undecoded,
                                               std::string_view line, bool marker_character) {
    // Empty CSV lines become empty output lines only when an event follows them.
    for (; empty_lines_pending_ > 0; --empty_lines_pending_) block_.Append("\r\n");
    if (marker_character) {
      assembler_.AppendEventOfText(event_number, Utf8ToUtf16(undecoded), block_);
    } else {
      assembler_.AppendEvent(event_number, line, fields_, block_);
    }
    if (!first_lost_ && assembler_.lost_in_last_event() > 0) {
      NoteFirstLost(event_number, undecoded, line);
    }
  }

  // Rare: the event itself, by the literal passes, for its first lost character in order.
  void NoteFirstLost(int event_number, std::string_view undecoded, std::string_view line) {
    decoded_ = utf8_ ? Utf8ToUtf16(undecoded) : DecodeCp932(line);
    SplitFields(decoded_, setup_.delimiter, split_);
    first_lost_ = FirstLostCharacter(
        ExpandEvent(setup_.input.event_template, event_number, split_, setup_.count));
    first_lost_line_ = position_;
  }

  MOGURAPPA_ALWAYS_INLINE void WriteWholeMegabytes() {
    if (block_.size() >= FileReplacement::kBufferSize) {
      // Whole megabytes only, the rest kept for the next write: events end anywhere, and writes
      // that end anywhere cost Linux's page cache (large folios on ext4) about an eighth more
      // time than writes that keep the end of the file aligned.
      writer_->Write(block_, block_.size() - block_.size() % FileReplacement::kBufferSize);
    }
  }

  PassResult Finish() {
    if (csv_.failed()) return Notice(csv_.error());
    // The last block can still change the format: a character cut off at the very end.
    if (FormatChanged()) return FormatNow();
    if (!any_event_) return Notice(u"CSVファイルに空でない行が一つもありません。");
    if (check_only_) return GenerationOutcome{GenerationOutcome::Kind::kWritten, {}, {}};
    csv_.Close();
    writer_->Finish();
    return WriteLastAndReplace(output_, block_, assembler_.lost_in_all_events(), first_lost_line_,
                               first_lost_);
  }

  const RunSetup& setup_;
  TextReader& csv_;
  const TextFormat& format_;
  const bool check_only_;
  const bool utf8_;
  const bool utf8_for_utf8_;
  // The wide tier comes with BMI2, whose bit gathering reads a kanji in one instruction.
  const ThreeByteReading three_bytes_ = WidestVectors() == VectorWidth::k256
                                            ? ThreeByteReading::kBitGather
                                            : ThreeByteReading::kShifts;
  FileReplacement output_;
  EventAssembler assembler_;
  OutputBlock block_;
  // After the output: it is dropped, and its thread joined, before the output is.
  std::optional<WriteBehind> writer_;
  ScannedFields fields_;
  std::string transcoded_;
  std::unique_ptr<char[]> in_utf8_;
  std::size_t in_utf8_room_ = 0;
  std::int64_t position_ = 0;
  std::int64_t empty_lines_pending_ = 0;
  bool any_event_ = false;
  // The first character written as "?", and the line of its event, found here from the text
  // itself; the assembler counts them all.
  std::optional<std::u16string> first_lost_;
  std::int64_t first_lost_line_ = 0;
  std::u16string decoded_;
  std::vector<std::u16string> split_;
};

PassResult GeneratePass(const RunSetup& setup, TextReader& csv, const TextFormat& format,
                        bool check_only) {
  return CsvPass(setup, csv, format, check_only).Run();
}

// A spreadsheet chosen as the CSV file: its rows are the lines, each of as many fields as the
// sheet's widest row has cells, and the delimiter options do not apply. The checks and the events
// are those of a CSV file of the same lines; the fields are cut already, so they are joined for the
// assembler at a character no cell holds.
class SheetPass : public SheetRowSink {
 public:
  static constexpr char16_t kJoint = u'\x01';

  // check_only: the checks alone, with nothing written; a sheet that passes them all then ends
  // with an outcome kWritten.
  SheetPass(const RunSetup& setup, bool check_only)
      : setup_(setup), check_only_(check_only), output_(setup.target) {}

  bool Row(std::int64_t number, std::span<const std::string> cells) override {
    if (first_row_ == 0) {
      // Only now: a text file chosen as the CSV file leaves no trace of this pass.
      first_row_ = number;
      if (!check_only_) {
        assembler_.emplace(setup_.input.event_template, setup_.count, std::u16string(1, kJoint),
                           setup_.encoding);
        // The cells come in UTF-8, and what code page 932 cannot hold becomes the marker.
        assembler_->TakeLinesWithMarkers();
        output_.Begin();
        block_.Room(2 * FileReplacement::kBufferSize);
        block_.Append("\r\n");  // the empty entry at index 0
      }
    }
    const std::size_t count = static_cast<std::size_t>(setup_.count);
    // Every row has the sheet's widest count, known only at the end: a wider row or an event past
    // 9999 ends the events, and the reading goes on for the count and for what else it finds.
    if (cells.size() > count) too_wide_ = true;
    const std::int64_t event_number = setup_.start + number - 1;
    if (event_number > kMaxEventNumber && overflow_row_ == 0) overflow_row_ = number;
    if (too_wide_ || overflow_row_ != 0 || check_only_) return true;
    for (std::int64_t k = last_row_ + 1; k < number; ++k) block_.Append("\r\n");
    last_row_ = number;
    line_.clear();
    // A cell holding the joint, or the character whose byte is the marker, makes its event by the
    // literal passes.
    bool by_literal_passes = false;
    std::size_t lost_in_line = 0;
    for (std::size_t k = 0; k < count; ++k) {
      if (k > 0) line_.push_back(static_cast<char>(kJoint));
      if (k < cells.size()) {
        lost_in_line += AppendUtf8AsCp932(cells[k], line_, kLostMarker);
        if (cells[k].find(static_cast<char>(kJoint)) != std::string::npos) by_literal_passes = true;
      }
    }
    const std::size_t size = line_.size();
    if (static_cast<std::size_t>(std::count(line_.begin(), line_.end(), kLostMarker)) !=
        lost_in_line) {
      by_literal_passes = true;
    }
    line_.append(EventAssembler::kLineSlack, '\0');
    const std::string_view line(line_.data(), size);
    const int event = static_cast<int>(event_number);
    std::size_t lost = 0;
    if (!by_literal_passes && assembler_->Scan(line, scanned_) == count) {
      assembler_->AppendEvent(event, line, scanned_, block_);
      lost = assembler_->lost_in_last_event();
    } else {
      lost = AppendByLiteralPasses(event, cells);
    }
    if (!first_lost_ && lost > 0) {
      std::vector<std::u16string> fields(count);
      for (std::size_t k = 0; k < count && k < cells.size(); ++k) fields[k] = Utf8ToUtf16(cells[k]);
      first_lost_ =
          FirstLostCharacter(ExpandEvent(setup_.input.event_template, event, fields, setup_.count));
      first_lost_line_ = number;
    }
    if (block_.size() >= FileReplacement::kBufferSize) {
      const std::size_t whole = block_.size() - block_.size() % FileReplacement::kBufferSize;
      output_.Write(block_.bytes().substr(0, whole));
      block_.DropFront(whole);
    }
    return true;
  }

  GenerationOutcome Finish(const SheetReading& reading) {
    switch (reading.kind) {
      case SheetReading::Kind::kFailed:
        return Notice(reading.reason);
      case SheetReading::Kind::kUnlistedFormat:
        return Warning(reading.sheet + u"の" + reading.cell +
                       u"の表示形式は読めません。CSVファイルとして保存してから指定してください。");
      default:
        break;
    }
    if (first_row_ == 0) return Notice(u"CSVファイルに空でない行が一つもありません。");
    if (reading.columns != static_cast<std::size_t>(setup_.count)) {
      return Warning(FieldCountWarning(setup_.count, first_row_, reading.columns));
    }
    if (overflow_row_ != 0) return Warning(OverflowWarning(overflow_row_));
    if (check_only_) return GenerationOutcome{GenerationOutcome::Kind::kWritten, {}, {}};
    return WriteLastAndReplace(output_, block_,
                               assembler_->lost_in_all_events() + lost_by_literal_passes_,
                               first_lost_line_, first_lost_);
  }

 private:
  // The event of a row as ExpandEvent makes it; returns how many characters it lost. The
  // conversion itself counts what it writes as "?", so no marker is needed.
  std::size_t AppendByLiteralPasses(int event, std::span<const std::string> cells) {
    std::vector<std::u16string> fields(static_cast<std::size_t>(setup_.count));
    for (std::size_t k = 0; k < fields.size() && k < cells.size(); ++k) {
      fields[k] = Utf8ToUtf16(cells[k]);
    }
    std::string bytes;
    const std::size_t lost = AppendEncodedCp932(
        ExpandEvent(setup_.input.event_template, event, fields, setup_.count), bytes);
    bytes += "\r\n";
    if (setup_.encoding == OutputEncoding::kUtf8) {
      std::string utf8(Cp932AsUtf8Room(bytes.size()), '\0');
      utf8.resize(Cp932AsUtf8(bytes, utf8.data()));
      bytes = std::move(utf8);
    }
    lost_by_literal_passes_ += lost;
    block_.Append(bytes);
    return lost;
  }

  const RunSetup& setup_;
  const bool check_only_;
  // Made at the first row, so that a text file costs not even the template's preparation twice.
  std::optional<EventAssembler> assembler_;
  FileReplacement output_;
  OutputBlock block_;
  std::string line_;
  ScannedFields scanned_;
  std::int64_t first_row_ = 0;
  std::int64_t last_row_ = 0;
  std::int64_t overflow_row_ = 0;
  bool too_wide_ = false;
  std::optional<std::u16string> first_lost_;
  std::int64_t first_lost_line_ = 0;
  std::size_t lost_by_literal_passes_ = 0;
};

// Before the viewer, which would cover it, the notice of characters written as "?".
GenerationOutcome Finished(GenerationOutcome outcome, GenerationServices& services) {
  if (outcome.kind != GenerationOutcome::Kind::kWritten) return outcome;
  if (!outcome.message.empty()) {
    services.messages.ShowMessage(MessageKind::kNotice, outcome.message);
  }
  if (!services.viewer.OpenInViewer(outcome.output)) return Notice(services.viewer.error());
  return outcome;
}

GenerationOutcome Generate(const GenerationInput& input, GenerationServices& services,
                           std::filesystem::path target, OutputEncoding encoding) {
  const std::optional<std::int32_t> start = StartNumberValue(input.start_number_text);
  if (!start) return Notice(u"オーバーフローしました。開始番号の値が整数の範囲を超えています。");
  if (*start < 0 || *start > kMaxEventNumber) {
    return Warning(u"開始番号を0から9999の間に設定してください");
  }
  if (input.event_template.empty()) return Warning(u"条件イベントを入力してください");
  if (input.csv_path.empty()) return Warning(u"CSVファイルを指定してください");
  const std::filesystem::path csv_path = PathFromUtf16(input.csv_path);
  std::u16string unreachable;
  switch (LookUpPath(csv_path, unreachable)) {
    case PathLookup::kRegularFile:
      break;
    case PathLookup::kNoRegularFile:
      return Warning(u"CSVファイルが存在しません");
    case PathLookup::kUnreachable:
      // It may well be there: "does not exist" would send the user looking in vain.
      return Notice(unreachable);
  }
  const int count = CountPlaceholders(input.event_template);
  if (count == 0) {
    std::u16string warning =
        u"置換番号（例： #1# ）が一つも存在しません。置換番号を入力して下さい。";
    // The usual mode of a Japanese input method types "＃１＃", which looks the same.
    if (HoldsFullWidthPlaceholder(input.event_template)) {
      warning += u"\r\n全角の「＃１＃」は置換番号になりません。半角の #1# で入力してください。";
    }
    return Warning(std::move(warning));
  }

  if (target.empty()) {
    const std::optional<std::filesystem::path> folder = services.output_folder.OutputFolder();
    if (!folder) return Notice(services.output_folder.error());
    target = *folder / std::filesystem::path(kOutputFileName);
  }
  // Before anything is read: a folder, a socket or a link planted in a shared folder is never
  // written to, whatever the CSV file holds.
  const OutputPlan plan = PlanOutput(target);
  if (plan.kind == OutputKind::kRefused) return Notice(plan.error);
  // The events must never take the place of the data they are made from (a CSV named tmp.txt).
  if (SameFile(target, csv_path)) return Warning(u"CSVファイルと出力ファイルが同じです。");
  const RunSetup setup{input,
                       *start,
                       count,
                       Delimiter(input),
                       std::move(target),
                       encoding,
                       plan.kind == OutputKind::kWrittenInto};

  for (bool check_only = setup.written_into;;) {
    SheetPass sheet(setup, check_only);
    const SheetReading reading = ReadSpreadsheet(csv_path, sheet);
    if (reading.kind == SheetReading::Kind::kNotSpreadsheet) break;
    GenerationOutcome outcome = sheet.Finish(reading);
    if (check_only && outcome.kind == GenerationOutcome::Kind::kWritten) {
      check_only = false;
      continue;
    }
    return Finished(std::move(outcome), services);
  }

  TextReader csv;
  if (!csv.Open(csv_path)) return Notice(csv.error());
  // The format the first block shows, until the file shows another. Each reading again is in a
  // format nearer the whole file's, which only changes a few ways: code page 932 found UTF-8,
  // UTF-8 found not to be (for good). A mark decides at once.
  TextFormat format = csv.watch().Format(csv.SkipMark());
  if (csv.failed()) return Notice(csv.error());
  bool check_only = setup.written_into;
  for (;;) {
    PassResult result = GeneratePass(setup, csv, format, check_only);
    if (auto* outcome = std::get_if<GenerationOutcome>(&result)) {
      if (outcome->kind != GenerationOutcome::Kind::kWritten) return std::move(*outcome);
      if (check_only) {
        // Every byte has been seen, so the format stays as it is.
        check_only = false;
        if (!csv.Rewind()) return Notice(csv.error());
        csv.SkipMark();
        if (csv.failed()) return Notice(csv.error());
        continue;
      }
      return Finished(std::move(*outcome), services);
    }
    format = std::get<TextFormat>(result);
    if (!csv.Rewind()) return Notice(csv.error());
    csv.SkipMark();
    if (csv.failed()) return Notice(csv.error());
  }
}

}  // namespace

GenerationOutcome RunGeneration(const GenerationInput& input, GenerationServices& services,
                                const std::filesystem::path& output, OutputEncoding encoding) {
  GenerationOutcome outcome;
  try {
    outcome = Generate(input, services, output, encoding);
  } catch (const std::bad_alloc&) {
    outcome = Notice(u"メモリが足りません。");
  } catch (const std::exception& e) {
    outcome = Notice(Utf8ToUtf16(e.what()));
  } catch (...) {
    outcome = Notice(u"原因のわからないエラーが起きました。");
  }
  switch (outcome.kind) {
    case GenerationOutcome::Kind::kWarning:
      services.messages.ShowMessage(MessageKind::kWarning, outcome.message);
      break;
    case GenerationOutcome::Kind::kNotice:
      services.messages.ShowMessage(MessageKind::kNotice, outcome.message);
      break;
    case GenerationOutcome::Kind::kWritten:
      break;
  }
  return outcome;
}

}  // namespace mogurappa
