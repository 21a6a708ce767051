// SPDX-License-Identifier: MIT

// How the bytes of a file the program reads are to be taken: in code page 932, UTF-8 or UTF-16.
// A file in UTF-16 says so by its byte-order mark; whether a file without a mark is UTF-8 depends
// on all of its bytes, so it is learnt from them as the file is read. Lines end alike in every
// format: at CR LF, at a lone CR and at a lone LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mogurappa {

struct TextFormat {
  enum class Encoding { kCp932, kUtf8, kUtf16Le, kUtf16Be };
  Encoding encoding = Encoding::kCp932;
  // It starts with a byte-order mark, which is not part of its first line.
  bool mark = false;
  bool operator==(const TextFormat&) const = default;
};

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The encoding of the mark the bytes start with, if any.
std::optional<TextFormat::Encoding> MarkAtStart(std::string_view bytes);

// The lines of a text file are handed on in code page 932 or in UTF-8: a file in UTF-16 is read
// as UTF-8 (text_file.h), which the same CR and LF bytes cut into the same lines.
constexpr bool LinesInUtf8(TextFormat::Encoding encoding) {
  return encoding != TextFormat::Encoding::kCp932;
}

// Watches a file's bytes as they go by, in order and in pieces of any size, for what the whole
// file's format depends on. Every answer holds for the bytes seen so far.
class TextFormatWatch {
 public:
  void Feed(std::string_view bytes);
  // The end of the file: a character still cut off there is no valid UTF-8.
  void Finish();
  bool finished() const { return finished_; }

  // From here on the one who reads the lines checks them for UTF-8, since its conversion looks at
  // every byte anyway, and no bytes are fed; it says NotUtf8 for a line that is none. Every line
  // must then be checked, from the first: a character the watch was inside of lies in one.
  void LeaveToLines();
  void NotUtf8() { valid_ = false; }

  bool valid_utf8() const { return valid_; }
  // A byte of 0x80 or above: some character beyond ASCII, which code page 932 and UTF-8 write
  // differently. A file of ASCII alone reads the same either way.
  bool beyond_ascii() const { return beyond_ascii_; }

  // The format the bytes seen so far give, for a file that starts with the mark of `marked`, or
  // with none. A file without a mark is UTF-8 when it is valid UTF-8 beyond ASCII: a file in code
  // page 932 is valid UTF-8 only for a few contrived runs of half-width kana.
  TextFormat Format(std::optional<TextFormat::Encoding> marked) const;

 private:
  bool finished_ = false;
  bool valid_ = true;
  bool beyond_ascii_ = false;
  // Inside a character: the continuation bytes still to come, and the range of the next one
  // (narrower after some first bytes, which rules out overlong forms, surrogates and code points
  // beyond U+10FFFF).
  int need_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

// The format of a whole file held in memory.
TextFormat DetectTextFormat(std::string_view bytes);

// A line's bytes as text, in the encoding its lines are handed on in (LinesInUtf8). Bytes that are
// no character become U+FFFD.
void AppendDecodedText(std::string_view bytes, TextFormat::Encoding encoding, std::u16string& out);

}  // namespace mogurappa
