// SPDX-License-Identifier: MIT

// Code page 932 as constant tables, for the fast paths: what every byte and every pair of bytes
// decodes to, and which character encodes back to which bytes. Made from the platform's own
// conversion by tools/make_cp932_tables (the cp932_tables target); the platform tests check
// that they agree with the conversion of the platform they run on.
#pragma once

#include <cstdint>

namespace mogurappa::cp932 {

inline constexpr std::uint32_t kValid = 1u << 16;
inline constexpr std::uint32_t kCanonical = 1u << 17;
inline constexpr std::uint32_t kCharacter = 0xFFFF;

#include "cp932_tables.inc"

// The row of a lead byte in kCp932Pairs, or -1 for a byte that starts no pair.
constexpr int LeadRow(unsigned char b) {
  if (b >= 0x81 && b <= 0x9F) return b - 0x81;
  if (b >= 0xE0 && b <= 0xFC) return b - 0xE0 + 0x1F;
  return -1;
}

// The entry of a pair of bytes: its character with kValid and kCanonical, or 0.
constexpr std::uint32_t Pair(unsigned char lead, unsigned char trail) {
  const int row = LeadRow(lead);
  if (row < 0 || trail < 0x40 || trail > 0xFC) return 0;
  return kCp932Pairs[row][trail - 0x40];
}

constexpr std::uint32_t Single(unsigned char b) { return kCp932Singles[b]; }

}  // namespace mogurappa::cp932
