// SPDX-License-Identifier: MIT

// How the bytes of a file the program reads are to be taken: in code page 932 or UTF-8, with
// lines that end at CR (CR LF or a lone CR) or at LF. Both are rules about the whole file, so
// they are learnt from its bytes as it is read.
#pragma once

#include <string>
#include <string_view>

namespace mogurappa {

struct TextFormat {
  enum class Encoding { kCp932, kUtf8 };
  Encoding encoding = Encoding::kCp932;
  // The file holds no CR at all: its lines end at LF. With any CR, CR LF or a lone CR ends a
  // line and a lone LF is part of it, as in every file Windows writes.
  bool lf_lines = false;
  // It starts with the UTF-8 byte-order mark, which is not part of its first line.
  bool mark = false;
  bool operator==(const TextFormat&) const = default;
};

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Watches a file's bytes as they go by, in order and in pieces of any size, for what the whole
// file's format depends on. Every answer holds for the bytes seen so far.
class TextFormatWatch {
 public:
  void Feed(std::string_view bytes);
  // The end of the file: a character still cut off there is no valid UTF-8.
  void Finish();
  bool finished() const { return finished_; }

  bool any_cr() const { return any_cr_; }
  bool valid_utf8() const { return valid_; }
  // A character of three or four bytes: every kana and kanji is one. Code page 932 text made of
  // ASCII and half-width kana alone can look like shorter UTF-8 characters, so only these count.
  bool long_utf8() const { return long_; }

  // The format the bytes seen so far give, for a file that starts with the mark or not.
  TextFormat Format(bool mark) const;

 private:
  bool finished_ = false;
  bool any_cr_ = false;
  bool valid_ = true;
  bool long_ = false;
  // Inside a character: the continuation bytes still to come, and the range of the next one
  // (narrower after some first bytes, which rules out overlong forms, surrogates and code points
  // beyond U+10FFFF).
  int need_ = 0;
  unsigned char low_ = 0x80;
  unsigned char high_ = 0xBF;
};

// The format of a whole file held in memory.
TextFormat DetectTextFormat(std::string_view bytes);

// A line's bytes as text, in the file's encoding. Bytes that are no character become U+FFFD.
void AppendDecodedText(std::string_view bytes, TextFormat::Encoding encoding, std::u16string& out);

}  // namespace mogurappa
