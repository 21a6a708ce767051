// SPDX-License-Identifier: MIT

// Wide text for fuzz targets, made from input bytes so that ASCII (and with it "#", digits,
// commas and line breaks) is common, while any UTF-16 code unit, lone surrogates included, can
// still occur.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace mogurappa::fuzz {

inline std::u16string ConsumeText(FuzzedDataProvider& data, std::size_t max_length) {
  static constexpr char16_t kSpecial[] = {
      u'あ',  u'＃',  u'１',     u'～',     u'\\',     u'\u00A5', 0xD83D,    0xDE00,
      0xD800, 0xDFFF, u'\uFFFD', u'\uF8F0', u'\u3000', u'\u2015', u'\u2225', u'\uFF5E'};
  const std::string bytes = data.ConsumeRandomLengthString(max_length);
  std::u16string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      text.push_back(b);
    } else if (b < 0xF0) {
      text.push_back(kSpecial[b % std::size(kSpecial)]);
    } else if (i + 2 < bytes.size()) {
      // Any code unit at all.
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                           static_cast<unsigned char>(bytes[i + 2])));
      i += 2;
    }
  }
  return text;
}

}  // namespace mogurappa::fuzz
