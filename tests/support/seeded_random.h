// SPDX-License-Identifier: MIT

// A small generator with its own arithmetic, so that seeded random cases are the same with
// every standard library.
#pragma once

#include <cstdint>

namespace mogurappa::test_support {

class SeededRandom {
 public:
  explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Below(std::uint32_t n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33) % n;
  }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }

 private:
  std::uint64_t state_;
};

}  // namespace mogurappa::test_support
