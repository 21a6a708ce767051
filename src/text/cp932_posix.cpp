// SPDX-License-Identifier: MIT

// Code page 932 through glibc's iconv. "CP932" is the Windows table; glibc's "SHIFT_JIS" differs
// (0x5C is the yen sign there), so it must not be used.
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "cp932.h"
#include "cp932_extra_singles.h"
#include "cp932_stand_in.h"
#include "platform/unicode.h"

namespace mogurappa {
namespace {

constexpr const char* kUtf16Native =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// iconv_open is costly and a handle keeps state, so every thread keeps one per direction.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (handle_ != kNoConversion) iconv_close(handle_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  // kNoConversion where the C library lacks the code page (its conversion modules are missing).
  iconv_t get() {
    if (handle_ != kNoConversion) iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    return handle_;
  }

 private:
  iconv_t handle_;
};

iconv_t Decoder() {
  thread_local IconvHandle handle(kUtf16Native, "CP932");
  return handle.get();
}

iconv_t Encoder() {
  thread_local IconvHandle handle("CP932", kUtf16Native);
  return handle.get();
}

}  // namespace

void AppendDecodedCp932(std::string_view bytes, std::u16string& out) {
  if (bytes.empty()) return;
  iconv_t cd = Decoder();
  if (cd == kNoConversion) {
    // Without the code page only ASCII can be read for what it is; the rest stays visible as
    // damage instead of becoming a failure the caller would have to carry.
    for (const char b : bytes) {
      out.push_back(static_cast<unsigned char>(b) < 0x80 ? static_cast<char16_t>(b) : u'\uFFFD');
    }
    return;
  }
  const std::size_t start = out.size();
  // Never more code units than bytes.
  out.resize(start + bytes.size());
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* dest = reinterpret_cast<char*>(out.data() + start);
  std::size_t dest_left = bytes.size() * sizeof(char16_t);
  while (in_left > 0) {
    if (iconv(cd, &in, &in_left, &dest, &dest_left) != static_cast<std::size_t>(-1)) break;
    // An invalid byte (EILSEQ), or a lead byte cut off at the end (EINVAL): one replacement,
    // then go on with the next byte, which may well start a valid character of its own. The
    // output has room for every byte, so no other error can come; were one to, the same step
    // still makes progress. glibc stops at the five single bytes it lacks, too.
    const char16_t extra = Cp932ExtraSingle(static_cast<unsigned char>(*in));
    const char16_t replacement = extra != 0 ? extra : u'\uFFFD';
    std::memcpy(dest, &replacement, sizeof replacement);
    dest += sizeof replacement;
    dest_left -= sizeof replacement;
    ++in;
    --in_left;
  }
  out.resize(start + (reinterpret_cast<char16_t*>(dest) - (out.data() + start)));
}

std::u16string DecodeCp932(std::string_view bytes) {
  std::u16string out;
  AppendDecodedCp932(bytes, out);
  return out;
}

static std::size_t AppendEncodedRun(std::u16string_view text, std::string& out, char lost) {
  if (text.empty()) return 0;
  std::size_t lost_count = 0;
  iconv_t cd = Encoder();
  if (cd == kNoConversion) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char16_t c = text[i];
      out.push_back(c < 0x80 ? static_cast<char>(c) : lost);
      if (c >= 0x80) ++lost_count;
      if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
    }
    return lost_count;
  }
  const std::size_t start = out.size();
  // At most two bytes per code unit.
  out.resize(start + text.size() * 2);
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.data()));
  const char* const in_end = in + text.size() * sizeof(char16_t);
  char* dest = out.data() + start;
  std::size_t dest_left = text.size() * 2;
  while (in != in_end) {
    // glibc converts to an inner form all the input it is given before the code page refuses a
    // character, and starts again after it: in windows of a few hundred code units, text with
    // many characters it cannot hold costs no more than any other. A window never ends between
    // the halves of a pair.
    constexpr std::size_t kWindow = 512 * sizeof(char16_t);
    std::size_t window = std::min<std::size_t>(kWindow, static_cast<std::size_t>(in_end - in));
    if (window == kWindow) {
      char16_t last;
      std::memcpy(&last, in + window - sizeof(char16_t), sizeof last);
      if (IsHighSurrogate(last)) window -= sizeof(char16_t);
    }
    std::size_t in_left = window;
    if (iconv(cd, &in, &in_left, &dest, &dest_left) != static_cast<std::size_t>(-1)) continue;
    in_left = static_cast<std::size_t>(in_end - in);
    // A character the code page cannot hold, or a lone surrogate: "?" and go on; or one of the
    // five single bytes glibc lacks.
    const auto* unit = reinterpret_cast<const char16_t*>(in);
    std::size_t skip = 1;
    if (IsHighSurrogate(unit[0]) && in_left >= 2 * sizeof(char16_t) && IsLowSurrogate(unit[1])) {
      skip = 2;
    }
    if (const int extra = Cp932ExtraSingleByte(unit[0]); extra >= 0) {
      *dest++ = static_cast<char>(extra);
    } else {
      *dest++ = lost;
      ++lost_count;
    }
    --dest_left;
    in += skip * sizeof(char16_t);
    in_left -= skip * sizeof(char16_t);
  }
  out.resize(dest - out.data());
  return lost_count;
}

std::size_t AppendEncodedCp932(std::u16string_view text, std::string& out, char lost) {
  // glibc writes some look-alikes with the bytes of their stand-in and others as "?": the stand-in
  // itself is converted instead, so the result is the same as on every other platform.
  std::size_t run = 0;
  std::size_t lost_count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t stand_in = Cp932StandIn(text[i]);
    if (stand_in == 0) continue;
    lost_count += AppendEncodedRun(text.substr(run, i - run), out, lost);
    lost_count += AppendEncodedRun(std::u16string_view(&stand_in, 1), out, lost);
    run = i + 1;
  }
  return lost_count + AppendEncodedRun(text.substr(run), out, lost);
}

std::string EncodeCp932(std::u16string_view text) {
  std::string out;
  AppendEncodedCp932(text, out);
  return out;
}

}  // namespace mogurappa
