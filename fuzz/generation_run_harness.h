// SPDX-License-Identifier: MIT

// The whole generation run on arbitrary CSV bytes and an arbitrary template, with scripted
// services, in a private folder. Every run ends in exactly one of: the warning the rules give,
// the unexpected-error notice, or a written tmp.txt holding exactly the expected bytes; when it
// does not write, an earlier tmp.txt is unchanged, and no temporary file is ever left behind.
// The CSV file is made from the input as CsvEncoding says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check.h"
#include "fuzz_text.h"
#include "generation/generation_run.h"
#include "generation/start_number.h"
#include "platform/unicode.h"
#include "reference.h"
#include "scratch_dir.h"
#include "spreadsheet/spreadsheet.h"
#include "support/fake_services.h"
#include "text/cp932.h"

namespace mogurappa::fuzz {

// How the CSV file is made from the input: its bytes as they come; the mark, then the bytes;
// fuzzed text in UTF-8 without the mark, then the rest of the bytes as they come, so that a file
// can be UTF-8 up to some point and not after it; or fuzzed text in UTF-16 of either byte order
// after its mark, then the rest of the bytes, an odd one among them.
enum class CsvEncoding { kCodePage932, kUtf8WithMark, kUtf8Text, kUtf16Text };

namespace generation_run {

using mogurappa::GenerationOutcome;

constexpr char16_t kUnexpected[] = u"想定外エラー。残念。\r\n";
constexpr char kEarlierOutput[] = "an earlier run's output\r\n";

std::u16string Digits(std::int64_t n) {
  std::u16string text;
  for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
  return text;
}

struct Expected {
  GenerationOutcome::Kind kind;
  // For a notice, only its description after kUnexpected, if known; for written events, the
  // notice about characters written as "?", if any.
  std::u16string message;
  std::string output;  // the bytes of tmp.txt, when written
};

// The characters of an event that code page 932 cannot hold, and the first of them.
struct LostInEvent {
  std::size_t count = 0;
  std::u16string first;
};

LostInEvent CountLost(std::u16string_view event) {
  LostInEvent lost;
  for (std::size_t i = 0; i < event.size();) {
    const std::size_t n = i + 1 < event.size() && event[i] >= 0xD800 && event[i] <= 0xDBFF &&
                                  event[i + 1] >= 0xDC00 && event[i + 1] <= 0xDFFF
                              ? 2
                              : 1;
    const std::u16string character(event.substr(i, n));
    if (mogurappa::EncodeCp932(character) == "?" && character != u"?") {
      if (lost.count++ == 0) lost.first = character;
    }
    i += n;
  }
  return lost;
}

Expected Warn(std::u16string text) {
  return {GenerationOutcome::Kind::kWarning, std::move(text), {}};
}

// The run as the rules describe it, step by step; nullopt when an event would grow too large to
// be worth the memory.
std::optional<Expected> ExpectedRun(const mogurappa::GenerationInput& input, bool csv_is_file,
                                    std::string_view csv, bool utf8_output) {
  const std::optional<std::int32_t> start = mogurappa::StartNumberValue(input.start_number_text);
  if (!start) return Expected{GenerationOutcome::Kind::kNotice, {}, {}};
  if (*start < 0 || *start > 9999) return Warn(u"開始番号を0から9999の間に設定してください");
  if (input.event_template.empty()) return Warn(u"条件イベントを入力してください");
  if (input.csv_path.empty()) return Warn(u"CSVファイルを指定してください");
  if (!csv_is_file) return Warn(u"CSVファイルが存在しません");
  const int count = ReferenceCount(input.event_template);
  if (count == 0) {
    return Warn(
        u"置換番号（例： #1# ）が一つも存在しません。置換番号を入力して下さい。" +
        std::u16string(
            ReferenceHoldsFullWidthPlaceholder(input.event_template)
                ? u"\r\n全角の「＃１＃」は置換番号になりません。半角の #1# で入力してください。"
                : u""));
  }
  const std::u16string delimiter = input.comma_selected ? u"," : input.tab_selected ? u"\t" : u"";

  // The whole file decides its encoding: a mark, or UTF-8 when it is valid with any byte beyond
  // ASCII; every line end ends a line.
  std::vector<std::string> entries;  // the result list, index 0 included
  std::int64_t position = 0;
  std::size_t lost = 0;
  std::u16string first_lost;
  std::int64_t first_lost_line = 0;
  for (const std::u16string& line : ReferenceTextLines(csv)) {
    ++position;
    if (line.empty()) continue;
    const std::vector<std::u16string> fields = ReferenceFields(line, delimiter);
    if (fields.size() != static_cast<std::size_t>(count)) {
      return Warn(u"最大置換番号#" + Digits(count) + u"#　と　CSVファイル" + Digits(position) +
                  u"行目の項目数" + Digits(static_cast<std::int64_t>(fields.size())) +
                  u"が一致していません。\r\n読込を中止します。");
    }
    const std::int64_t event_number = *start + position - 1;
    if (event_number > 9999) {
      return Warn(Digits(position) +
                  u"行目の作業時に条件イベント番号が9999を超えてしまいました。作業を中止します。");
    }
    const std::optional<std::u16string> event = ReferenceExpand(
        input.event_template, static_cast<int>(event_number), fields, count, 1 << 16);
    if (!event) return std::nullopt;
    entries.resize(static_cast<std::size_t>(position) + 1);
    entries.back() = mogurappa::EncodeCp932(*event);
    const LostInEvent in_event = CountLost(*event);
    if (in_event.count > 0 && lost == 0) {
      first_lost = in_event.first;
      first_lost_line = position;
    }
    lost += in_event.count;
  }
  if (entries.empty()) {
    return Expected{
        GenerationOutcome::Kind::kNotice, u"CSVファイルに空でない行が一つもありません。", {}};
  }
  Expected written{GenerationOutcome::Kind::kWritten, {}, {}};
  for (const std::string& entry : entries) written.output += entry + "\r\n";
  if (lost > 0) {
    written.message = u"「?」にした文字が " + Digits(static_cast<std::int64_t>(lost)) +
                      u" 個あります（最初は " + Digits(first_lost_line) + u" 行目の「" +
                      first_lost + u"」）。";
  }
  if (utf8_output) written.output = Utf16ToUtf8(mogurappa::DecodeCp932(written.output));
  return written;
}

}  // namespace generation_run

inline int FuzzGenerationRun(const std::uint8_t* data, std::size_t size, CsvEncoding encoding) {
  using namespace generation_run;
  FuzzedDataProvider provider(data, size);
  const auto flags = provider.ConsumeIntegral<std::uint8_t>();
  const bool earlier_output = (flags & 4) != 0;
  enum {
    kRegularFile,
    kMissing,
    kNoPath,
    kFolder
  } csv_kind = static_cast<decltype(csv_kind)>((flags >> 3) & 3);
  static const std::u16string kStarts[] = {u"9000", u"0", u"9998", u"9999", u"", u"1e3", u"-1"};
  const std::size_t start_choice = flags >> 5;
  std::u16string start_text =
      start_choice < std::size(kStarts) ? kStarts[start_choice] : ConsumeText(provider, 24);
  std::u16string event_template = ConsumeText(provider, 512);
  std::string csv;
  if (encoding == CsvEncoding::kUtf8WithMark) csv = "\xEF\xBB\xBF";
  // Line ends as Linux tools write them, or kept as they come; the events in UTF-8, or not; the
  // byte order of UTF-16.
  const bool text = encoding == CsvEncoding::kUtf8Text || encoding == CsvEncoding::kUtf16Text;
  const std::uint8_t text_flags = text ? provider.ConsumeIntegral<std::uint8_t>() : 0;
  const bool without_cr = text && text_flags % 2 == 0;
  const bool utf8_output = (text_flags & 2) != 0;
  const bool big_endian = (text_flags & 4) != 0;
  if (encoding == CsvEncoding::kUtf8Text) {
    csv = Utf16ToUtf8(ConsumeText(provider, 1 << 12));
  } else if (encoding == CsvEncoding::kUtf16Text) {
    std::u16string units = ConsumeText(provider, 1 << 12);
    if (without_cr) std::erase(units, u'\r');
    csv = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : units) {
      const char high = static_cast<char>(c >> 8);
      const char low = static_cast<char>(c & 0xFF);
      csv += big_endian ? std::string{high, low} : std::string{low, high};
    }
  }
  csv += provider.ConsumeRemainingBytesAsString();
  if (without_cr && encoding == CsvEncoding::kUtf8Text) std::erase(csv, '\r');

  const std::filesystem::path& scratch = ScratchDir();
  const std::filesystem::path folder = scratch / "program";
  const std::filesystem::path csv_path = scratch / "data.csv";
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(csv_path);
  std::filesystem::create_directory(folder);
  const std::filesystem::path output = folder / "tmp.txt";
  if (earlier_output) WriteFileBytes(output, kEarlierOutput);
  if (csv_kind == kRegularFile) WriteFileBytes(csv_path, csv);
  if (csv_kind == kFolder) std::filesystem::create_directory(csv_path);

  const mogurappa::GenerationInput input{std::move(start_text), std::move(event_template),
                                         csv_kind == kNoPath ? u"" : PathText(csv_path),
                                         (flags & 1) != 0, (flags & 2) != 0};
  // A file that opens as a zip archive or a compound file is read as a spreadsheet, which the
  // sheet reader's own target covers; the reference here knows text files alone.
  if (csv_kind == kRegularFile && mogurappa::OpensAsSpreadsheet(csv)) return -1;
  const std::optional<Expected> expected =
      ExpectedRun(input, csv_kind == kRegularFile, csv, utf8_output);
  if (!expected) return -1;

  mogurappa::test_support::FakeMessages messages;
  mogurappa::test_support::FakeViewer viewer;
  mogurappa::test_support::FakeOutputFolder output_folder(folder);
  mogurappa::GenerationServices services{messages, viewer, output_folder};
  const GenerationOutcome outcome = mogurappa::RunGeneration(
      input, services, {},
      utf8_output ? mogurappa::OutputEncoding::kUtf8 : mogurappa::OutputEncoding::kCp932);

  FUZZ_CHECK(outcome.kind == expected->kind);
  const std::vector<std::filesystem::path> left = Entries(folder);
  switch (outcome.kind) {
    case GenerationOutcome::Kind::kWritten:
      FUZZ_CHECK(outcome.message == expected->message);
      if (expected->message.empty()) {
        FUZZ_CHECK(messages.shown.empty());
      } else {
        FUZZ_CHECK(messages.shown.size() == 1);
        FUZZ_CHECK(messages.shown[0].kind == mogurappa::MessageKind::kNotice);
        FUZZ_CHECK(messages.shown[0].text == expected->message);
      }
      FUZZ_CHECK(viewer.opened == std::vector<std::filesystem::path>{output});
      FUZZ_CHECK(outcome.output == output);
      FUZZ_CHECK(ReadFileBytes(output) == expected->output);
      FUZZ_CHECK(left == std::vector<std::filesystem::path>{"tmp.txt"});
      return 0;
    case GenerationOutcome::Kind::kWarning:
      FUZZ_CHECK(messages.shown.size() == 1);
      FUZZ_CHECK(messages.shown[0].kind == mogurappa::MessageKind::kWarning);
      FUZZ_CHECK(messages.shown[0].text == expected->message);
      break;
    case GenerationOutcome::Kind::kNotice:
      FUZZ_CHECK(messages.shown.size() == 1);
      FUZZ_CHECK(messages.shown[0].kind == mogurappa::MessageKind::kNotice);
      FUZZ_CHECK(messages.shown[0].text.starts_with(kUnexpected));
      FUZZ_CHECK(messages.shown[0].text.size() > std::u16string_view(kUnexpected).size());
      if (!expected->message.empty()) {
        FUZZ_CHECK(messages.shown[0].text == kUnexpected + expected->message);
      }
      break;
  }
  FUZZ_CHECK(outcome.message == messages.shown[0].text);
  FUZZ_CHECK(viewer.opened.empty());
  if (earlier_output) {
    FUZZ_CHECK(ReadFileBytes(output) == std::string(kEarlierOutput));
    FUZZ_CHECK(left == std::vector<std::filesystem::path>{"tmp.txt"});
  } else {
    FUZZ_CHECK(left.empty());
  }
  return 0;
}

}  // namespace mogurappa::fuzz
