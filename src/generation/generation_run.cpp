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
#include "platform/cp932.h"
#include "platform/file_io.h"
#include "platform/text_file.h"
#include "platform/text_format.h"
#include "platform/unicode.h"
#include "spreadsheet/spreadsheet.h"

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

// One reading of the CSV file in one format, to its end or its first warning, with tmp.txt
// replaced only at the end.
// check_only: the checks alone, with nothing written; a pass that finds nothing to stop the run
// then ends with an outcome kWritten.
PassResult GeneratePass(const RunSetup& setup, TextReader& csv, const TextFormat& format,
                        bool check_only) {
  csv.SetFormat(format);
  const bool utf8 = LinesInUtf8(format.encoding);
  // The format the bytes seen so far show; the file is read ahead in blocks, so a byte that
  // changes it is seen before the lines in front of it are worked on. A mark decides alone. A
  // warning never waits for the end of the file: how the lines are cut and their fields do not
  // depend on the encoding, since a delimiter, a CR and an LF are one byte in both and never
  // part of a longer character.
  const auto format_now = [&] { return format.mark ? format : csv.watch().Format(std::nullopt); };

  // The events go straight to a temporary file that replaces tmp.txt only once every line has
  // passed its checks. A failing write is not reported at once: the remaining lines are still
  // checked, so that a bad line shows its own warning, as it would had nothing been written yet.
  FileReplacement output(setup.target);
  if (!check_only) output.Begin();
  EventAssembler assembler(setup.input.event_template, setup.count, setup.delimiter,
                           setup.encoding);
  // UTF-8 for UTF-8: each line straight to the bytes the event holds, with no code page 932 in
  // between, which cost two more passes over every byte.
  const bool utf8_for_utf8 = utf8 && setup.encoding == OutputEncoding::kUtf8;
  if (utf8_for_utf8) {
    assembler.TakeLinesInUtf8();
  } else if (utf8) {
    assembler.TakeLinesWithMarkers();
  }
  // The conversion of every line below looks at each of its bytes and finds what is no UTF-8, so
  // the watch need not look at them again. That a file is no UTF-8 is then found at its line, not
  // as soon as the block that holds it is read; the outcome is the same, since the lines in front
  // warn alike in either encoding and nothing of this reading is kept.
  if (utf8) csv.CheckLinesForUtf8();
  // The events of about a megabyte of lines go to the file at a time, so memory stays the same
  // however many events there are; the writes overlap the assembly of the next ones
  // (WriteBehind), which took a fifth to a third off the whole process of the benchmark's runs.
  constexpr std::size_t kBlockCapacity = 2 * FileReplacement::kBufferSize;
  OutputBlock block;
  block.Room(kBlockCapacity);
  block.Append("\r\n");  // the empty entry at index 0
  std::optional<WriteBehind> writer;
  if (!check_only) writer.emplace(output, kBlockCapacity);
  static_assert(TextReader::kLineSlack >= EventAssembler::kLineSlack);
  std::string_view line;
  ScannedFields fields;
  std::string transcoded;
  std::unique_ptr<char[]> in_utf8;
  std::size_t in_utf8_room = 0;
  std::u16string decoded;
  std::int64_t position = 0;
  std::int64_t empty_lines_pending = 0;
  bool any_event = false;
  // The first character written as "?", and the line of its event, found here from the text
  // itself; the assembler counts them all.
  std::optional<std::u16string> first_lost;
  std::int64_t first_lost_line = 0;
  std::vector<std::u16string> split;
  while (csv.ReadLineInPlace(line)) {
    if (format_now() != format) return format_now();
    ++position;
    // Bytes of either encoding decode to no characters only when there are none.
    if (line.empty()) {
      ++empty_lines_pending;
      continue;
    }
    const std::string_view undecoded = line;
    // A line in UTF-8 that holds the character whose byte is the marker.
    bool marker_character = false;
    if (utf8_for_utf8) {
      // A lost character becomes a marker, a byte never part of UTF-8: no placeholder or
      // delimiter contains it, just as none contains the character it stands for.
      // Into a buffer that is never filled first: the conversion writes every byte it keeps.
      const std::size_t room = Utf8AsCp932Utf8Room(line.size()) + EventAssembler::kLineSlack;
      if (in_utf8_room < room) {
        in_utf8_room = std::max(room, 2 * in_utf8_room);
        in_utf8 = std::make_unique_for_overwrite<char[]>(in_utf8_room);
      }
      std::size_t lost = 0;
      bool valid = true;
      const std::size_t size = Utf8AsCp932Utf8(line, in_utf8.get(), kLostMarker, lost, valid);
      if (!valid) {
        csv.LineNotUtf8();
        if (format_now() != format) return format_now();
      }
      std::memset(in_utf8.get() + size, 0, EventAssembler::kLineSlack);
      line = std::string_view(in_utf8.get(), size);
    } else if (utf8) {
      // Into code page 932 first: what it cannot hold becomes a marker, which no placeholder or
      // delimiter contains, just as the character it stands for; so the passes find the same.
      transcoded.clear();
      bool valid = true;
      const std::size_t lost = AppendUtf8AsCp932(line, transcoded, kLostMarker, &valid);
      if (!valid) {
        csv.LineNotUtf8();
        if (format_now() != format) return format_now();
      }
      const std::size_t size = transcoded.size();
      if (lost > 0 ? static_cast<std::size_t>(
                         std::count(transcoded.begin(), transcoded.end(), kLostMarker)) != lost
                   : std::memchr(transcoded.data(), kLostMarker, size) != nullptr) {
        marker_character = true;
      }
      transcoded.append(EventAssembler::kLineSlack, '\0');
      line = std::string_view(transcoded.data(), size);
    }
    const std::size_t field_count = assembler.Scan(line, fields);
    if (field_count != static_cast<std::size_t>(setup.count)) {
      return Warning(FieldCountWarning(setup.count, position, field_count));
    }
    const std::int64_t event_number = setup.start + position - 1;
    if (event_number > kMaxEventNumber) return Warning(OverflowWarning(position));
    any_event = true;
    if (check_only) continue;
    // Empty CSV lines become empty output lines only when an event follows them.
    for (; empty_lines_pending > 0; --empty_lines_pending) block.Append("\r\n");
    if (marker_character) {
      assembler.AppendEventOfText(static_cast<int>(event_number), Utf8ToUtf16(undecoded), block);
    } else {
      assembler.AppendEvent(static_cast<int>(event_number), line, fields, block);
    }
    if (!first_lost && assembler.lost_in_last_event() > 0) {
      // Rare: the event itself, by the literal passes, for its first lost character in order.
      decoded = utf8 ? Utf8ToUtf16(undecoded) : DecodeCp932(line);
      SplitFields(decoded, setup.delimiter, split);
      first_lost = FirstLostCharacter(ExpandEvent(
          setup.input.event_template, static_cast<int>(event_number), split, setup.count));
      first_lost_line = position;
    }
    if (block.size() >= FileReplacement::kBufferSize) {
      // Whole megabytes only, the rest kept for the next write: events end anywhere, and writes
      // that end anywhere cost Linux's page cache (large folios on ext4) about an eighth more
      // time than writes that keep the end of the file aligned.
      writer->Write(block, block.size() - block.size() % FileReplacement::kBufferSize);
    }
  }
  if (csv.failed()) return Notice(csv.error());
  // The last block can still change the format: a character cut off at the very end.
  if (format_now() != format) return format_now();
  if (!any_event) return Notice(u"CSVファイルに空でない行が一つもありません。");
  if (check_only) return GenerationOutcome{GenerationOutcome::Kind::kWritten, {}, {}};
  csv.Close();
  writer->Finish();
  output.Write(block.bytes());
  if (!output.Commit(FileReplacement::Durability::kNoSync)) return Notice(output.error());
  GenerationOutcome written{GenerationOutcome::Kind::kWritten, {}, output.target()};
  if (assembler.lost_in_all_events() > 0) {
    written.message =
        LostNotice(assembler.lost_in_all_events(), first_lost_line, first_lost.value_or(u"?"));
  }
  return written;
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
    output_.Write(block_.bytes());
    if (!output_.Commit(FileReplacement::Durability::kNoSync)) return Notice(output_.error());
    GenerationOutcome written{GenerationOutcome::Kind::kWritten, {}, output_.target()};
    const std::size_t lost = assembler_->lost_in_all_events() + lost_by_literal_passes_;
    if (lost > 0) written.message = LostNotice(lost, first_lost_line_, first_lost_.value_or(u"?"));
    return written;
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
