// Which code page 932 byte sequences come back unchanged when decoded and encoded again, so that
// ordinary CSV text can go to the output file without a conversion in between.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace mogurappa {

class Cp932Passthrough {
 public:
  // Learnt once from the platform's own conversion, so it can never disagree with it.
  static const Cp932Passthrough& Get();

  // A byte that is a whole character by itself and survives the round trip.
  bool single(unsigned char byte) const { return single_[byte]; }
  // A two-byte character that survives the round trip.
  bool pair(unsigned char lead, unsigned char trail) const {
    const std::size_t index = static_cast<std::size_t>(lead) << 8 | trail;
    return (pairs_[index >> 6] >> (index & 63)) & 1;
  }

 private:
  Cp932Passthrough();

  std::bitset<256> single_;
  std::array<std::uint64_t, 256 * 256 / 64> pairs_{};  // one bit per pair, small enough for L1
};

}  // namespace mogurappa
