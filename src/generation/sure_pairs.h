// SPDX-License-Identifier: MIT

// The pairs of code page 932 that the 256-bit field scan takes as coming back unchanged without
// looking them up in the pass-through table. Its tests check every one against that table.
#pragma once

#include <array>
#include <cstdint>

namespace mogurappa::sure_pairs {

// The pairs that the 256-bit scan knows without looking them up: a row of the lead byte and
// the trail bytes it surely takes, where one bit is set for both nibbles of the lead byte and
// both of the trail byte alike, and the trail byte is one at all (0x40-0xFC but 0x7F). The
// common characters: the kanji, the kana but "ぁ", and the punctuation.
enum : std::uint8_t {
  kKanji8x = 1,     // 0x89-0x8F, every trail byte
  kKanji9x = 2,     // 0x90-0x97 and 0x99-0x9F, every trail byte
  kKanjiEx = 4,     // 0xE0-0xE9, every trail byte
  kRow81 = 8,       // punctuation, 0x40-0x9F
  kRow82Or88 = 16,  // hiragana and kanji, 0xA0-0xEF
  kRow83 = 32,      // katakana, 0x40-0x8F
  kRow82F = 64,     // the last hiragana, 0xF0-0xF1
  kRow839 = 128,    // the last katakana, 0x90-0x96
  kEveryTrail = kKanji8x | kKanji9x | kKanjiEx,
  // The bits that take every trail byte's second nibble.
  kEverySecondNibble = kEveryTrail | kRow81 | kRow82Or88 | kRow83,
};
constexpr std::array<std::uint8_t, 16> kSureLeadHigh = {
    0,        0, 0,
    0,        0, 0,
    0,        0, kKanji8x | kRow81 | kRow82Or88 | kRow83 | kRow82F | kRow839,
    kKanji9x, 0, 0,
    0,        0, kKanjiEx,
    0};
constexpr std::array<std::uint8_t, 16> kSureLeadLow = {kKanji9x | kKanjiEx,
                                                       kKanji9x | kKanjiEx | kRow81,
                                                       kKanji9x | kKanjiEx | kRow82Or88 | kRow82F,
                                                       kKanji9x | kKanjiEx | kRow83 | kRow839,
                                                       kKanji9x | kKanjiEx,
                                                       kKanji9x | kKanjiEx,
                                                       kKanji9x | kKanjiEx,
                                                       kKanji9x | kKanjiEx,
                                                       kKanjiEx | kRow82Or88,
                                                       kKanji8x | kKanji9x | kKanjiEx,
                                                       kKanji8x | kKanji9x,
                                                       kKanji8x | kKanji9x,
                                                       kKanji8x | kKanji9x,
                                                       kKanji8x | kKanji9x,
                                                       kKanji8x | kKanji9x,
                                                       kKanji8x | kKanji9x};
constexpr std::array<std::uint8_t, 16> kSureTrailHigh = {kEveryTrail,
                                                         kEveryTrail,
                                                         kEveryTrail,
                                                         kEveryTrail,
                                                         kEveryTrail | kRow81 | kRow83,
                                                         kEveryTrail | kRow81 | kRow83,
                                                         kEveryTrail | kRow81 | kRow83,
                                                         kEveryTrail | kRow81 | kRow83,
                                                         kEveryTrail | kRow81 | kRow83,
                                                         kEveryTrail | kRow81 | kRow839,
                                                         kEveryTrail | kRow82Or88,
                                                         kEveryTrail | kRow82Or88,
                                                         kEveryTrail | kRow82Or88,
                                                         kEveryTrail | kRow82Or88,
                                                         kEveryTrail | kRow82Or88,
                                                         kEveryTrail | kRow82F};
constexpr std::array<std::uint8_t, 16> kSureTrailLow = {kEverySecondNibble | kRow82F | kRow839,
                                                        kEverySecondNibble | kRow82F | kRow839,
                                                        kEverySecondNibble | kRow839,
                                                        kEverySecondNibble | kRow839,
                                                        kEverySecondNibble | kRow839,
                                                        kEverySecondNibble | kRow839,
                                                        kEverySecondNibble | kRow839,
                                                        kEverySecondNibble,
                                                        kEverySecondNibble,
                                                        kEverySecondNibble,
                                                        kEverySecondNibble,
                                                        kEverySecondNibble,
                                                        kEverySecondNibble,
                                                        kEverySecondNibble,
                                                        kEverySecondNibble,
                                                        kEverySecondNibble};

// Whether the two bytes are such a pair: what the scan computes for 32 bytes at a time.
constexpr bool SurePair(unsigned char lead, unsigned char trail) {
  return (kSureLeadHigh[lead >> 4] & kSureLeadLow[lead & 15] & kSureTrailHigh[trail >> 4] &
          kSureTrailLow[trail & 15]) != 0 &&
         trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

}  // namespace mogurappa::sure_pairs
