// SPDX-License-Identifier: MIT
#include "text_format.h"

#include <cstdint>
#include <cstring>

#include "cp932.h"
#include "platform/unicode.h"

namespace mogurappa {

void TextFormatWatch::Feed(std::string_view bytes) {
  // Once a byte is no UTF-8, nothing later can make the file UTF-8: a code page 932 file stops
  // costing anything here at its first kana or kanji.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (valid_ && i < n) {
    if (need_ > 0) {
      if (p[i] < low_ || p[i] > high_) {
        valid_ = false;
        break;
      }
      --need_;
      low_ = 0x80;
      high_ = 0xBF;
      ++i;
      continue;
    }
    // Runs of ASCII, eight bytes at a time, and of whole characters of three bytes, as every
    // kana and kanji is: most of every file, in a loop of its own that keeps to locals.
    bool three = false;
    while (i + 2 < n) {
      const unsigned char b0 = p[i];
      if (b0 < 0x80) {
        std::uint64_t eight;
        if (i + 8 <= n && (std::memcpy(&eight, p + i, 8), !(eight & 0x8080808080808080ULL))) {
          i += 8;
        } else {
          ++i;
        }
      } else if (b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED &&
                 (((p[i + 1] & 0xC0) ^ 0x80) | ((p[i + 2] & 0xC0) ^ 0x80)) == 0) {
        three = true;
        i += 3;
      } else {
        break;
      }
    }
    if (three) beyond_ascii_ = true;
    if (i >= n) break;
    // A whole character of three bytes, as every kana and kanji is, checked at once when it lies
    // in this piece; anything else, or one cut by the piece's end, byte by byte below.
    if (p[i] >= 0xE1 && p[i] <= 0xEF && p[i] != 0xED && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 &&
        (p[i + 2] & 0xC0) == 0x80) {
      beyond_ascii_ = true;
      i += 3;
      continue;
    }
    const unsigned char b = p[i++];
    if (b < 0x80) continue;
    beyond_ascii_ = true;
    if (b >= 0xC2 && b <= 0xDF) {
      need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = 2;
      if (b == 0xE0) low_ = 0xA0;   // overlong below U+0800
      if (b == 0xED) high_ = 0x9F;  // the surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = 3;
      if (b == 0xF0) low_ = 0x90;   // overlong below U+10000
      if (b == 0xF4) high_ = 0x8F;  // beyond U+10FFFF
    } else {
      valid_ = false;
    }
  }
}

void TextFormatWatch::LeaveToLines() {
  need_ = 0;
  low_ = 0x80;
  high_ = 0xBF;
}

void TextFormatWatch::Finish() {
  if (need_ > 0) valid_ = false;
  finished_ = true;
}

std::optional<TextFormat::Encoding> MarkAtStart(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return TextFormat::Encoding::kUtf8;
  if (bytes.starts_with(kUtf16LeMark)) return TextFormat::Encoding::kUtf16Le;
  if (bytes.starts_with(kUtf16BeMark)) return TextFormat::Encoding::kUtf16Be;
  return std::nullopt;
}

TextFormat TextFormatWatch::Format(std::optional<TextFormat::Encoding> marked) const {
  if (marked) return {*marked, true};
  TextFormat format;
  if (valid_ && beyond_ascii_) format.encoding = TextFormat::Encoding::kUtf8;
  return format;
}

TextFormat DetectTextFormat(std::string_view bytes) {
  TextFormatWatch watch;
  watch.Feed(bytes);
  watch.Finish();
  return watch.Format(MarkAtStart(bytes));
}

void AppendDecodedText(std::string_view bytes, TextFormat::Encoding encoding, std::u16string& out) {
  if (LinesInUtf8(encoding)) {
    out += Utf8ToUtf16(bytes);
  } else {
    AppendDecodedCp932(bytes, out);
  }
}

}  // namespace mogurappa
