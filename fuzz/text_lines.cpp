// SPDX-License-Identifier: MIT

// Arbitrary bytes as a text file, read line by line: the lines are exactly the ones the line
// rules give (CR LF, lone CR and lone LF), in the format of the whole file (code page 932, UTF-8,
// or UTF-16 after its mark) decoding a line gives the same text as decoding the whole file and
// then cutting it, and code page 932 text survives being written and read again.
#include <algorithm>
#include <cstdint>
#include <string>

#include "check.h"
#include "platform/unicode.h"
#include "reference.h"
#include "scratch_dir.h"
#include "text/cp932.h"
#include "text/text_file.h"

namespace {

using mogurappa::DecodeCp932;
using mogurappa::EncodeCp932;
using mogurappa::TextReader;
using mogurappa::fuzz::ReferenceLines;

// Characters that code page 932 cannot hold are written as "?".
std::u16string AsWritten(std::u16string text) {
  std::replace(text.begin(), text.end(), u'\uFFFD', u'?');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // A first byte of 1 modulo 4 puts the rest of the input across the reader's block boundary,
  // behind one long line, so that a CR LF split between two blocks is tried too. Only the cutting
  // into lines depends on the blocks (a line is decoded whole), so the text checks below are left
  // to the short inputs, where they are fast.
  const bool across_blocks = size >= 2 && (data[0] & 3) == 1;
  if (across_blocks) {
    const std::size_t before_boundary = std::min<std::size_t>(data[1], size - 2);
    bytes = std::string(TextReader::kBlockSize - before_boundary, 'a') + bytes.substr(2);
  }
  const std::filesystem::path path = mogurappa::fuzz::ScratchDir() / "in.txt";
  mogurappa::fuzz::WriteFileBytes(path, bytes);

  const std::vector<std::string> expected = ReferenceLines(std::string_view(bytes));
  // One reader, opened again for every pass and input: its megabyte block is allocated once.
  static TextReader reader;
  std::vector<std::string> byte_lines;
  FUZZ_CHECK(reader.Open(path));
  std::string byte_line;
  while (reader.ReadLineBytes(byte_line)) byte_lines.push_back(byte_line);
  FUZZ_CHECK(!reader.failed());
  FUZZ_CHECK(reader.AtEnd());
  FUZZ_CHECK(byte_lines == expected);

  // In place, the same lines, each followed by its line end or a NUL and readable slack.
  std::vector<std::string> in_place;
  FUZZ_CHECK(reader.Open(path));
  std::string_view view;
  while (reader.ReadLineInPlace(view)) {
    const char after = view.data()[view.size()];
    FUZZ_CHECK(after == '\r' || after == '\n' || after == '\0');
    volatile char last = view.data()[view.size() + TextReader::kLineSlack - 1];
    (void)last;
    in_place.emplace_back(view);
  }
  FUZZ_CHECK(!reader.failed());
  FUZZ_CHECK(in_place == expected);

  // In the format of the whole file: its encoding, without the mark, a UTF-16 file as UTF-8.
  FUZZ_CHECK(reader.Open(path));
  mogurappa::TextFormat format;
  FUZZ_CHECK(reader.ReadFormat(format));
  using mogurappa::fuzz::ReferenceEncoding;
  const ReferenceEncoding encoding = mogurappa::fuzz::ReferenceEncodingOf(bytes);
  FUZZ_CHECK(static_cast<int>(format.encoding) == static_cast<int>(encoding));
  FUZZ_CHECK(format.mark ==
             (bytes.starts_with("\xEF\xBB\xBF") || encoding == ReferenceEncoding::kUtf16Le ||
              encoding == ReferenceEncoding::kUtf16Be));
  std::vector<std::string> file_lines;
  while (reader.ReadLineInPlace(view)) {
    const char after = view.data()[view.size()];
    FUZZ_CHECK(after == '\r' || after == '\n' || after == '\0');
    file_lines.emplace_back(view);
  }
  FUZZ_CHECK(!reader.failed());
  const std::vector<std::u16string> reference_lines = mogurappa::fuzz::ReferenceTextLines(bytes);
  if (encoding == ReferenceEncoding::kUtf16Le || encoding == ReferenceEncoding::kUtf16Be) {
    std::vector<std::string> utf8_lines;
    for (const std::u16string& line : reference_lines) {
      utf8_lines.push_back(mogurappa::Utf16ToUtf8(line));
    }
    FUZZ_CHECK(file_lines == utf8_lines);
  } else {
    std::string_view without_mark(bytes);
    if (format.mark) without_mark.remove_prefix(3);
    FUZZ_CHECK(file_lines == ReferenceLines(without_mark));
  }
  if (across_blocks) return 0;
  FUZZ_CHECK(reader.Rewind());
  reader.SkipMark();
  std::vector<std::u16string> decoded_lines;
  std::u16string decoded_line;
  while (reader.ReadLine(decoded_line)) decoded_lines.push_back(decoded_line);
  FUZZ_CHECK(decoded_lines == reference_lines);
  // UTF-8 decoded by the program's own rules is the plain reading of the standard's table, and
  // UTF-16 in two pieces cut anywhere, in either byte order, the plain reading of its units.
  FUZZ_CHECK(mogurappa::Utf8ToUtf16(bytes) == mogurappa::fuzz::ReferenceUtf8ToUtf16(bytes));
  for (const bool big_endian : {false, true}) {
    mogurappa::Utf16BytesToUtf8 converter(big_endian);
    const std::size_t cut = bytes.empty() ? 0 : data[size - 1] % (bytes.size() + 1);
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    using Converter = mogurappa::Utf16BytesToUtf8;
    std::string utf8(
        Converter::Room(cut) + Converter::Room(bytes.size() - cut) + Converter::Room(0), '\0');
    std::size_t n = converter.Convert(raw, cut, utf8.data());
    n += converter.Convert(raw + cut, bytes.size() - cut, utf8.data() + n);
    n += converter.Finish(utf8.data() + n);
    utf8.resize(n);
    FUZZ_CHECK(utf8 ==
               mogurappa::Utf16ToUtf8(mogurappa::fuzz::ReferenceUtf16ToText(bytes, big_endian)));
  }

  std::vector<std::u16string> text_lines;
  FUZZ_CHECK(reader.Open(path));
  std::u16string text_line;
  while (reader.ReadLine(text_line)) text_lines.push_back(text_line);
  FUZZ_CHECK(!reader.failed());
  FUZZ_CHECK(text_lines.size() == expected.size());

  // Read as code page 932, whatever the file: cutting before decoding is only right because no
  // character of code page 932 holds a CR or LF byte, so decoding first must give the same lines.
  const std::u16string whole = DecodeCp932(bytes);
  FUZZ_CHECK(ReferenceLines(std::u16string_view(whole)) == text_lines);

  for (std::size_t i = 0; i < text_lines.size(); ++i) {
    const std::u16string& line = text_lines[i];
    FUZZ_CHECK(line.find(u'\r') == std::u16string::npos);
    FUZZ_CHECK(line.find(u'\n') == std::u16string::npos);
    FUZZ_CHECK(line == DecodeCp932(byte_lines[i]));
    // Never more code units than bytes.
    FUZZ_CHECK(line.size() <= byte_lines[i].size());
    // What was read can be written and read back unchanged.
    const std::string encoded = EncodeCp932(line);
    FUZZ_CHECK(DecodeCp932(encoded) == AsWritten(line));
    FUZZ_CHECK(EncodeCp932(DecodeCp932(encoded)) == encoded);
    FUZZ_CHECK(encoded.find('\r') == std::string::npos);
  }
  return 0;
}
