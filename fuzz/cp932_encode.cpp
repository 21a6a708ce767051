// SPDX-License-Identifier: MIT

// Arbitrary UTF-16 text, lone surrogates included, written as code page 932: the bytes are those
// of its characters one by one (a surrogate pair is one character, which code page 932 cannot
// hold), each character is "?" or one or two bytes that read back as one character; a marker can
// stand for the "?" of a lost character instead, and the bytes convert to UTF-8 character for
// character. The input's bytes themselves are a line of a UTF-8 CSV too.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "fuzz_text.h"
#include "platform/unicode.h"
#include "text/cp932.h"
#include "text/cp932_extra_singles.h"
#include "text/text_format.h"

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::u16string text = mogurappa::fuzz::ConsumeText(provider, size);
  std::string expected;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      expected += '?';
      ++i;
      continue;
    }
    const std::string one = mogurappa::EncodeCp932(std::u16string(1, text[i]));
    FUZZ_CHECK(one.size() == 1 || one.size() == 2);
    if (one != "?") FUZZ_CHECK(mogurappa::DecodeCp932(one).size() == 1);
    if (IsHigh(text[i]) || IsLow(text[i])) FUZZ_CHECK(one == "?");
    expected += one;
  }
  FUZZ_CHECK(mogurappa::EncodeCp932(text) == expected);
  std::string appended = "kept";
  mogurappa::AppendEncodedCp932(text, appended);
  FUZZ_CHECK(appended == "kept" + expected);

  // With a marker for each lost character: the marker where "?" stood for one, and their count.
  std::string marked;
  const std::size_t lost = mogurappa::AppendEncodedCp932(text, marked, '\xFF');
  FUZZ_CHECK(marked.size() == expected.size());
  std::size_t markers = 0;
  std::size_t marker_characters = 0;  // U+F8F3, whose byte is the marker's
  for (std::size_t i = 0; i < marked.size(); ++i) {
    if (marked[i] == '\xFF' && expected[i] == '\xFF') {
      ++marker_characters;
    } else if (marked[i] == '\xFF') {
      ++markers;
      FUZZ_CHECK(expected[i] == '?');
    } else {
      FUZZ_CHECK(marked[i] == expected[i]);
    }
  }
  FUZZ_CHECK(markers == lost);
  FUZZ_CHECK(marker_characters ==
             static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\uF8F3')));

  // The same text in UTF-8, as tmp.txt on Linux: the characters the code page 932 bytes hold.
  std::string utf8 = "kept";
  mogurappa::AppendCp932AsUtf8(expected, utf8);
  FUZZ_CHECK(utf8 == "kept" + mogurappa::Utf16ToUtf8(mogurappa::DecodeCp932(expected)));

  // A CSV in UTF-8 straight to UTF-8 output: each character as its code page 932 bytes read
  // back, each lost one the marker.
  std::string direct_expected = "kept";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      direct_expected += '\xFF';
      ++i;
      continue;
    }
    const std::string one = mogurappa::EncodeCp932(std::u16string(1, text[i]));
    if (one == "?" && text[i] != u'?') {
      direct_expected += '\xFF';
    } else {
      mogurappa::AppendCp932AsUtf8(one, direct_expected);
    }
  }
  std::string direct = "kept";
  FUZZ_CHECK(mogurappa::AppendUtf8AsCp932Utf8(mogurappa::Utf16ToUtf8(text), direct, '\xFF') ==
             lost);
  FUZZ_CHECK(direct == direct_expected);

  // The input's own bytes as a line of a UTF-8 CSV, valid or not: both conversions find what is
  // no UTF-8 as the watch over a whole file does, and give the bytes of the decoded text.
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  mogurappa::TextFormatWatch watch;
  watch.Feed(raw);
  watch.Finish();
  bool valid = true;
  bool extra_singles = false;
  std::string raw_cp932;
  std::string raw_through_text;
  const std::u16string raw_text = mogurappa::Utf8ToUtf16(raw);
  const std::size_t raw_lost = mogurappa::AppendUtf8AsCp932(
      raw, raw_cp932, '\xFF', &valid, mogurappa::ThreeByteReading::kShifts, &extra_singles);
  FUZZ_CHECK(raw_lost == mogurappa::AppendEncodedCp932(raw_text, raw_through_text, '\xFF'));
  FUZZ_CHECK(raw_cp932 == raw_through_text);
  FUZZ_CHECK(valid == watch.valid_utf8());
  // The characters whose bytes a reader must not take as they are, noted wherever they stand.
  FUZZ_CHECK(extra_singles == std::any_of(raw_text.begin(), raw_text.end(), [](char16_t c) {
               return mogurappa::Cp932ExtraSingleByte(c) >= 0;
             }));
  std::string raw_direct(mogurappa::Utf8AsCp932Utf8Room(size), '\0');
  std::size_t raw_direct_lost = 0;
  bool raw_direct_valid = true;
  raw_direct.resize(mogurappa::Utf8AsCp932Utf8(raw, raw_direct.data(), '\xFF', raw_direct_lost,
                                               raw_direct_valid));
  FUZZ_CHECK(raw_direct_lost == raw_lost);
  FUZZ_CHECK(raw_direct_valid == valid);
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  // The same bytes read with the bit gathering, where the processor has it.
  if (__builtin_cpu_supports("bmi2")) {
    const auto gather = mogurappa::ThreeByteReading::kBitGather;
    std::string gathered;
    bool gathered_valid = true;
    bool gathered_extra = false;
    FUZZ_CHECK(mogurappa::AppendUtf8AsCp932(raw, gathered, '\xFF', &gathered_valid, gather,
                                            &gathered_extra) == raw_lost);
    FUZZ_CHECK(gathered == raw_cp932);
    FUZZ_CHECK(gathered_valid == valid);
    FUZZ_CHECK(gathered_extra == extra_singles);
    std::string gathered_direct(mogurappa::Utf8AsCp932Utf8Room(size), '\0');
    std::size_t gathered_lost = 0;
    gathered_valid = true;
    gathered_direct.resize(mogurappa::Utf8AsCp932Utf8(raw, gathered_direct.data(), '\xFF',
                                                      gathered_lost, gathered_valid, gather));
    FUZZ_CHECK(gathered_direct == raw_direct);
    FUZZ_CHECK(gathered_lost == raw_lost);
    FUZZ_CHECK(gathered_valid == valid);
  }
#endif
  // U+F8F3 is its own UTF-8 there, where the code page 932 bytes hold the marker's byte.
  if (raw.find("\xEF\xA3\xB3") == std::string_view::npos) {
    std::string raw_expected(mogurappa::Cp932AsUtf8Room(raw_cp932.size()), '\0');
    raw_expected.resize(mogurappa::Cp932AsUtf8(raw_cp932, raw_expected.data(), 0xFF));
    FUZZ_CHECK(raw_direct == raw_expected);
  }
  return 0;
}
