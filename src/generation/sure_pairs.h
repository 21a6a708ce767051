// SPDX-License-Identifier: MIT

// The pairs of code page 932 that the 256-bit field scan takes as coming back unchanged without
// looking them up in the pass-through table. Its tests check every one against that table.
#pragma once

#include <array>
#include <cstdint>

namespace mogurappa::sure_pairs {

// The common characters, as rows of lead bytes and the trail bytes they surely take: the kanji,
// the kana but "ぁ", and the punctuation. A bit stands for one row; the scan finds a pair's row
// by looking up each nibble of both bytes (four shuffles) and keeping the bits all four hold. That
// is exact only where a row's leads are every mix of a set of high nibbles and a set of low ones,
// and so are its trails: 0x90-0x97 with 0x99-0x9F is such a set, 0x90-0xA5 would not be.
enum : std::uint8_t {
  kKanji89To8F = 1,             // 0x89-0x8F, any trail byte
  kKanji90To9F = 2,             // 0x90-0x97 and 0x99-0x9F, any trail byte
  kKanjiE0ToE9 = 4,             // 0xE0-0xE9, any trail byte
  kPunctuation = 8,             // 0x81 0x40-0x9F
  kHiraganaOrKanjiA0ToEF = 16,  // 0x82 and 0x88, 0xA0-0xEF
  kKatakana = 32,               // 0x83 0x40-0x8F
  kLastHiragana = 64,           // 0x82 0xF0-0xF1
  kLastKatakana = 128,          // 0x83 0x90-0x96
};

struct ByteRange {
  unsigned char first;
  unsigned char last;
};

struct SureRow {
  std::uint8_t bit;
  ByteRange leads;
  ByteRange trails;  // cut to the bytes that are trail bytes at all
};

// Any byte: the trail check (0x40-0xFC but 0x7F) cuts it.
constexpr ByteRange kAnyTrail = {0x00, 0xFF};

constexpr std::array<SureRow, 10> kSureRows = {{
    {kKanji89To8F, {0x89, 0x8F}, kAnyTrail},
    {kKanji90To9F, {0x90, 0x97}, kAnyTrail},
    // 0x98 has no kanji before 0x989F.
    {kKanji90To9F, {0x99, 0x9F}, kAnyTrail},
    {kKanjiE0ToE9, {0xE0, 0xE9}, kAnyTrail},
    {kPunctuation, {0x81, 0x81}, {0x40, 0x9F}},
    {kHiraganaOrKanjiA0ToEF, {0x82, 0x82}, {0xA0, 0xEF}},
    {kHiraganaOrKanjiA0ToEF, {0x88, 0x88}, {0xA0, 0xEF}},
    {kKatakana, {0x83, 0x83}, {0x40, 0x8F}},
    {kLastHiragana, {0x82, 0x82}, {0xF0, 0xF1}},
    {kLastKatakana, {0x83, 0x83}, {0x90, 0x96}},
}};

constexpr bool IsTrail(unsigned char trail) {
  return trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

// What the rows mean, pair by pair; the nibble tables must agree with it for every pair.
constexpr bool InSureRows(unsigned char lead, unsigned char trail) {
  for (const SureRow& row : kSureRows) {
    if (lead >= row.leads.first && lead <= row.leads.last && trail >= row.trails.first &&
        trail <= row.trails.last) {
      return IsTrail(trail);
    }
  }
  return false;
}

// The bits of the rows whose leads (or trails) hold a byte with this high (or low) nibble.
constexpr std::array<std::uint8_t, 16> NibbleTable(bool of_leads, bool high_nibble) {
  std::array<std::uint8_t, 16> table{};
  for (const SureRow& row : kSureRows) {
    const ByteRange range = of_leads ? row.leads : row.trails;
    for (int b = range.first; b <= range.last; ++b) {
      table[high_nibble ? b >> 4 : b & 15] |= row.bit;
    }
  }
  return table;
}

constexpr std::array<std::uint8_t, 16> kSureLeadHigh = NibbleTable(true, true);
constexpr std::array<std::uint8_t, 16> kSureLeadLow = NibbleTable(true, false);
constexpr std::array<std::uint8_t, 16> kSureTrailHigh = NibbleTable(false, true);
constexpr std::array<std::uint8_t, 16> kSureTrailLow = NibbleTable(false, false);

// Whether the two bytes are such a pair: what the scan computes for 32 bytes at a time.
constexpr bool SurePair(unsigned char lead, unsigned char trail) {
  return (kSureLeadHigh[lead >> 4] & kSureLeadLow[lead & 15] & kSureTrailHigh[trail >> 4] &
          kSureTrailLow[trail & 15]) != 0 &&
         IsTrail(trail);
}

}  // namespace mogurappa::sure_pairs
