// Which code page 932 byte sequences come back unchanged when decoded and encoded again, so that
// ordinary CSV text can go to the output file without a conversion in between.
#pragma once

#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>

namespace mogurappa {

class Cp932Passthrough {
 public:
  // Learnt once from the platform's own conversion, so it can never disagree with it.
  static const Cp932Passthrough& Get();

  // A byte that is a whole character by itself and survives the round trip.
  bool single(unsigned char byte) const { return single_[byte]; }
  // The two bytes at p are a two-byte character that survives the round trip. One load of
  // both and one of the table: this is done for every two-byte character of every line.
  bool pair_at(const unsigned char* p) const {
    std::uint16_t both;
    std::memcpy(&both, p, 2);
    if constexpr (std::endian::native == std::endian::big) {
      both = static_cast<std::uint16_t>(both >> 8 | both << 8);
    }
    return pairs_[both];
  }

 private:
  Cp932Passthrough();

  std::bitset<256> single_;
  // Indexed by lead | trail << 8: the byte order of a little-endian load of the pair. Of its
  // 64 KiB a run touches only the rows of the characters its file holds.
  std::array<std::uint8_t, 256 * 256> pairs_{};
};

}  // namespace mogurappa
