// SPDX-License-Identifier: MIT

// Code page 932 through the system's own conversion. Invalid bytes and unmappable characters are
// handled one character at a time so that the result matches the other platforms: U+FFFD for
// each bad byte, "?" for each character the code page cannot hold, and no best-fit mapping. The
// five single bytes outside the table that every version shares are converted here.
#include <windows.h>

#include "cp932.h"
#include "cp932_extra_singles.h"
#include "cp932_stand_in.h"
#include "platform/unicode.h"

namespace mogurappa {
namespace {

constexpr UINT kCp932 = 932;

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The system's table maps the single bytes 80, A0 and FD to FF to U+0080 and private-use
// characters, but not in every version (Wine reads A0 and FD to FF as invalid): they are left to
// cp932_extra_singles.h.
bool IsOutsideSharedTable(unsigned char b) { return Cp932ExtraSingle(b) != 0; }
bool IsOutsideSharedTable(char16_t c) { return Cp932ExtraSingleByte(c) >= 0; }

bool HasByteOutsideSharedTable(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (IsLeadByte(b)) {
      ++i;  // a trail byte may be 80 or A0
    } else if (IsOutsideSharedTable(b)) {
      return true;
    }
  }
  return false;
}

bool DecodeStrict(std::string_view bytes, std::u16string& out) {
  if (HasByteOutsideSharedTable(bytes)) return false;
  const int n = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), n, nullptr, 0);
  if (units <= 0) return false;
  const std::size_t start = out.size();
  out.resize(start + units);
  MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes.data(), n,
                      reinterpret_cast<wchar_t*>(out.data() + start), units);
  return true;
}

bool EncodeStrict(std::u16string_view text, std::string& out) {
  for (const char16_t c : text) {
    if (IsOutsideSharedTable(c)) return false;
  }
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int n = static_cast<int>(text.size());
  BOOL used_default = FALSE;
  const int bytes = WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide, n, nullptr, 0, nullptr,
                                        &used_default);
  if (bytes <= 0 || used_default) return false;
  const std::size_t start = out.size();
  out.resize(start + bytes);
  WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide, n, out.data() + start, bytes, nullptr,
                      nullptr);
  return true;
}

}  // namespace

void AppendDecodedCp932(std::string_view bytes, std::u16string& out) {
  if (bytes.empty() || DecodeStrict(bytes, out)) return;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (const char16_t extra = Cp932ExtraSingle(b); extra != 0) {
      out.push_back(extra);
      ++i;
      continue;
    }
    const std::size_t len = IsLeadByte(b) && i + 1 < bytes.size() ? 2 : 1;
    if (DecodeStrict(bytes.substr(i, len), out)) {
      i += len;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
    }
  }
}

std::u16string DecodeCp932(std::string_view bytes) {
  std::u16string out;
  AppendDecodedCp932(bytes, out);
  return out;
}

std::size_t AppendEncodedCp932(std::u16string_view text, std::string& out, char lost) {
  // Without best fit the system writes the look-alikes as "?": their stand-ins are converted
  // instead. A copy is made only for the rare text that holds one.
  std::u16string replaced;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t stand_in = Cp932StandIn(text[i]);
    if (stand_in == 0) continue;
    if (replaced.empty()) replaced.assign(text);
    replaced[i] = stand_in;
  }
  if (!replaced.empty()) text = replaced;
  if (text.empty() || EncodeStrict(text, out)) return 0;
  std::size_t lost_count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const bool pair =
        IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    const std::size_t len = pair ? 2 : 1;
    if (const int extra = Cp932ExtraSingleByte(text[i]); extra >= 0) {
      out.push_back(static_cast<char>(extra));
    } else if (!EncodeStrict(text.substr(i, len), out)) {
      out.push_back(lost);
      ++lost_count;
    }
    i += len;
  }
  return lost_count;
}

std::string EncodeCp932(std::u16string_view text) {
  std::string out;
  AppendEncodedCp932(text, out);
  return out;
}

}  // namespace mogurappa
