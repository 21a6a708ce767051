// SPDX-License-Identifier: MIT

// Which code page 932 byte sequences come back unchanged when decoded and encoded again, so that
// ordinary CSV text can go to the output file without a conversion in between.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/cp932_extra_singles.h"
#include "text/cp932_tables.h"

namespace mogurappa {

// No byte below this is ever the second byte of a two-byte character of code page 932, so each of
// them is a character of its own wherever it stands (cp932::Pair makes no pair with one).
inline constexpr unsigned char kLowestSecondByte = 0x40;

class Cp932Passthrough {
 public:
  // Made when the program is built, from the tables of the platform's conversion (whose tests
  // check them against it), so that no run pays for it.
  static const Cp932Passthrough& Get();

  // A byte that is a whole character by itself and survives the round trip.
  bool single(unsigned char byte) const { return single_[byte] != 0; }
  // The two bytes at p are a two-byte character that survives the round trip. One load of
  // both and one of the table: this is done for every two-byte character of every line.
  bool pair_at(const unsigned char* p) const { return pair_flag_at(p) != 0; }
  constexpr bool pair(unsigned char lead, unsigned char trail) const {
    return pairs_[static_cast<std::size_t>(trail) << 8 | lead] != 0;
  }
  // The same as 1 or 0, to be ANDed together without a branch or a comparison per pair.
  std::uint8_t pair_flag_at(const unsigned char* p) const {
    std::uint16_t both;
    std::memcpy(&both, p, 2);
    if constexpr (std::endian::native == std::endian::big) {
      both = static_cast<std::uint16_t>(both >> 8 | both << 8);
    }
    return pairs_[both];
  }

  constexpr Cp932Passthrough() {
    for (int b = 0; b < 256; ++b) {
      const std::uint32_t entry = cp932::Single(static_cast<unsigned char>(b));
      const std::uint32_t c = entry & cp932::kCharacter;
      // A character that stands for nothing but the byte it came from: ASCII only from that
      // same ASCII byte. The five single bytes outside the JIS table (0x80, 0xA0, 0xFD-0xFF)
      // are converted instead: they are rare, the block scan then keeps its simple layout, and
      // 0xFF never passes as it is, since it marks a lost character while an event is built.
      const bool plain = b < 0x80
                             ? c == static_cast<std::uint32_t>(b)
                             : c >= 0x80 && Cp932ExtraSingle(static_cast<unsigned char>(b)) == 0;
      single_[b] = (entry & cp932::kCanonical) && plain;
    }
    for (int lead = 0x80; lead < 256; ++lead) {
      if (single_[lead]) continue;
      for (int trail = kLowestSecondByte; trail < 256; ++trail) {
        const std::uint32_t entry =
            cp932::Pair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
        const std::uint32_t c = entry & cp932::kCharacter;
        const bool plain = c >= 0x80 && c != 0xFFFD && !(c >= 0xD800 && c <= 0xDFFF);
        pairs_[static_cast<std::size_t>(trail) << 8 | static_cast<std::size_t>(lead)] =
            (entry & cp932::kCanonical) && plain;
      }
    }
  }

 private:
  std::array<std::uint8_t, 256> single_{};
  // Indexed by lead | trail << 8: the byte order of a little-endian load of the pair. Of its
  // 64 KiB a run touches only the rows of the characters its file holds.
  std::array<std::uint8_t, 256 * 256> pairs_{};
};

}  // namespace mogurappa
