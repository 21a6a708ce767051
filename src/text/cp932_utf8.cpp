// SPDX-License-Identifier: MIT
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "cp932.h"
#include "cp932_stand_in.h"
#include "cp932_tables.h"
#include "platform/unicode.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOGURAPPA_UTF8_BLOCKS 1
#endif

// BMI2's bit gathering, compiled for the functions that ask for it, called only where the caller
// has found it on the processor.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MOGURAPPA_BIT_GATHER 1
#endif

#if defined(__GNUC__) || defined(__clang__)
#define MOGURAPPA_TEXT_ALWAYS_INLINE [[gnu::always_inline]] inline
// For a lambda that calls the BMI2 readers: left to itself, GCC compiles it as a function of its
// own without BMI2, where their calls cannot be inlined.
#define MOGURAPPA_TEXT_LAMBDA_INLINE __attribute__((always_inline))
#elif defined(_MSC_VER)
#define MOGURAPPA_TEXT_ALWAYS_INLINE __forceinline
#define MOGURAPPA_TEXT_LAMBDA_INLINE
#else
#define MOGURAPPA_TEXT_ALWAYS_INLINE inline
#define MOGURAPPA_TEXT_LAMBDA_INLINE
#endif

namespace mogurappa {
namespace {

// The UTF-8 bytes of every character of code page 932, from the tables of the platform's
// conversion: by the character's first byte, and by its two bytes. An entry holds up to three
// bytes of UTF-8, then the length in its high byte; 0 for no character.
constexpr std::uint32_t Utf8Entry(std::uint32_t entry) {
  if (!(entry & cp932::kValid)) return 0;
  const std::uint32_t c = entry & cp932::kCharacter;
  if (c == 0xFFFD || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  if (c < 0x80) return 1u << 24 | c;
  if (c < 0x800) return 2u << 24 | (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8;
  return 3u << 24 | (0xE0 | c >> 12) | (0x80 | ((c >> 6) & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16;
}

class Utf8Table {
 public:
  static const Utf8Table& Get();
  std::uint32_t single(unsigned char b) const { return single_[b]; }
  std::uint32_t pair(unsigned char lead, unsigned char trail) const {
    return pairs_[Index(lead, trail)];
  }
  // The character at `at`, of one byte or two as `lead` says, in one lookup of the two bytes as
  // they lie: a byte that starts no pair has its entry where the pairs would have a trail of 0,
  // which no pair has. 0 for no character, which the caller takes byte by byte.
  std::uint32_t unit(const unsigned char* at, std::size_t lead) const {
    static_assert(std::endian::native == std::endian::little, "the trail is the word's high byte");
    std::uint16_t word;
    std::memcpy(&word, at, 2);
    return pairs_[word & (0xFF | (0xFF00 & -lead))];
  }
  // The bytes that may start a pair, 81 to 9F and E0 to FC, as LeadMask finds them; a few of them
  // start none, and so find no entry.
  static constexpr bool InLeadRange(int b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
  constexpr bool PairsOutsideTheRanges() const { return pairs_outside_the_ranges_; }

  constexpr Utf8Table() {
    for (int b = 0; b < 256; ++b)
      single_[b] = Utf8Entry(cp932::Single(static_cast<unsigned char>(b)));
    for (int lead = 0x80; lead < 256; ++lead) {
      for (int trail = 0x40; trail < 256; ++trail) {
        const std::size_t at =
            Index(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
        pairs_[at] = Utf8Entry(
            cp932::Pair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)));
        if (pairs_[at] != 0 && !InLeadRange(lead)) {
          pairs_outside_the_ranges_ = true;
        }
      }
    }
    for (int b = 0; b < 256; ++b) {
      if (!InLeadRange(b)) pairs_[Index(static_cast<unsigned char>(b), 0)] = single_[b];
    }
  }

 private:
  // The trail first: the two bytes as a little-endian word.
  static constexpr std::size_t Index(unsigned char lead, unsigned char trail) {
    return static_cast<std::size_t>(trail) << 8 | lead;
  }

  std::array<std::uint32_t, 256> single_{};
  std::array<std::uint32_t, 256 * 256> pairs_{};
  bool pairs_outside_the_ranges_ = false;
};

// The code page 932 bytes of every character of the basic plane in the order they are stored, the
// first in the low byte: one byte below 0x100, two above, kLost for none; the look-alikes as the
// characters they stand for. PutCp932 stores the word whole and counts its length from it: a
// single byte leaves the high byte 0, which no trail byte is.
class Cp932Table {
 public:
  static constexpr std::uint16_t kLost = 0xFFFF;  // FF starts no pair

  static const Cp932Table& Get();
  std::uint16_t operator[](char16_t c) const { return bytes_[c]; }

  constexpr Cp932Table() {
    bytes_.fill(kLost);
    for (int b = 0; b < 256; ++b) {
      const std::uint32_t entry = cp932::Single(static_cast<unsigned char>(b));
      if (entry & cp932::kCanonical)
        bytes_[entry & cp932::kCharacter] = static_cast<std::uint16_t>(b);
    }
    for (int lead = 0x80; lead < 256; ++lead) {
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const std::uint32_t entry =
            cp932::Pair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
        if (entry & cp932::kCanonical) {
          bytes_[entry & cp932::kCharacter] = static_cast<std::uint16_t>(trail << 8 | lead);
        }
      }
    }
    for (const auto& one_way : cp932::kCp932OneWay) {
      if (one_way[0] == 0) continue;
      const auto bytes = static_cast<std::uint16_t>(one_way[1]);
      bytes_[one_way[0]] =
          bytes < 0x100 ? bytes : static_cast<std::uint16_t>(bytes << 8 | bytes >> 8);
    }
    // Over the look-alikes only: a pass over the whole plane exceeds clang's constant steps.
    for (const Cp932LookAlike& pair : kCp932LookAlikes)
      bytes_[pair.look_alike] = bytes_[pair.stand_in];
  }

 private:
  std::array<std::uint16_t, 0x10000> bytes_{};
};

constexpr Utf8Table kUtf8Table;
static_assert(!kUtf8Table.PairsOutsideTheRanges());
constexpr Cp932Table kCp932Table;
const Utf8Table& Utf8Table::Get() { return kUtf8Table; }
const Cp932Table& Cp932Table::Get() { return kCp932Table; }

// Four bytes stored of an entry with its length in the low byte, as the loops from UTF-8 keep
// them (they ran measurably slower with the length above), of which the length counts: the room
// after every character allows it.
char* Put(char* p, std::uint32_t entry) {
  const std::uint32_t bytes = entry >> 8;
  std::memcpy(p, &bytes, 4);
  return p + (entry & 0xFF);
}

// The same of an entry of Utf8Table, with its length in the high byte: stored as it is.
char* PutLengthLast(char* p, std::uint32_t entry) {
  std::memcpy(p, &entry, 4);
  return p + (entry >> 24);
}

// Stores a Cp932Table entry and moves past its bytes: two stored, of which the length counts; the
// room after every character takes the second.
inline char* PutCp932(char* p, std::uint16_t bytes) {
  static_assert(std::endian::native == std::endian::little, "the first byte is the word's lowest");
  std::memcpy(p, &bytes, 2);
  // One more where the word reaches 0x100: without a branch, which the mix of kana of one byte
  // and kanji of two would mispredict.
  return p + 1 + ((bytes + 0xFF00u) >> 16);
}

// A Cp932Table entry that is one of the extra single bytes (cp932_extra_singles.h), which the
// platform's tables lack: without a branch, in the loop over runs of characters of three bytes.
inline bool IsExtraSingle(std::uint16_t bytes) {
  return (bytes == 0x80) | (bytes == 0xA0) | (static_cast<unsigned>(bytes) - 0xFDu < 3u);
}

// Copies the run of ASCII at in[i], up to n, to p and moves both past it: sixteen bytes at a time,
// of which those before the first other byte count. The room after every character covers the
// copy while sixteen bytes of input are left.
inline void CopyAscii(const unsigned char* in, std::size_t& i, std::size_t n, char*& p) {
#ifdef MOGURAPPA_UTF8_BLOCKS
  while (i + 16 <= n) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), sixteen);
    const auto others = static_cast<unsigned>(_mm_movemask_epi8(sixteen));
    const std::size_t ascii = others == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(others));
    i += ascii;
    p += ascii;
    // Stopped by a byte beyond ASCII, which the byte loop below would only look at again.
    if (ascii < 16) return;
  }
#endif
  while (i < n && in[i] < 0x80) *p++ = static_cast<char>(in[i++]);
}

// The code point of the character of three bytes at `at`, of which four bytes are read as one
// word, its continuation bytes and the E of its first byte checked at once; 0 where that is not
// there, or the code point is under U+1000 (E0's overlong forms among them), where code page 932
// holds no character of three bytes. Where none is, or the tables hold none (the surrogates), the
// loops leave it to NextUtf8Character, as they do with the last three bytes of a line.
inline std::uint32_t ThreeByteCharacter(const unsigned char* at) {
  static_assert(std::endian::native == std::endian::little, "the first byte is the word's lowest");
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  if ((word & 0xC0C0F0) != 0x8080E0) return 0;
  const std::uint32_t c = (word & 0x0F) << 12 | (word >> 2 & 0xFC0) | (word >> 16 & 0x3F);
  return c >= 0x1000 ? c : 0;
}

// One character that the loop below does not take at once, by the rules Utf8ToUtf16 reads it by:
// its code page 932 bytes (Cp932Table's entry) and its size. Bytes that are no character are one
// U+FFFD for each maximal subpart, which code page 932 cannot hold either. Out of the loop, which
// stays small for the characters of most text.
struct OtherCharacter {
  std::uint16_t bytes;
  std::uint32_t size;
  bool valid;
};
#if defined(_MSC_VER) && !defined(__clang__)
__declspec(noinline)
#else
__attribute__((noinline))
#endif
    OtherCharacter
    ReadOtherCharacter(const Cp932Table& table, const unsigned char* in, std::size_t n) {
  const Utf8Character character = NextUtf8Character(in, n);
  const char32_t cp = character.code_point;
  // Code page 932 holds nothing beyond the basic plane.
  const std::uint16_t bytes =
      !character.ok || cp > 0xFFFF ? Cp932Table::kLost : table[static_cast<char16_t>(cp)];
  return {bytes, static_cast<std::uint32_t>(character.size), character.ok};
}

// A byte that starts no character of two bytes here: the marker kept, a character of
// its own, or U+FFFD as decoding it alone gives. Out of the loop, which seldom comes here.
#if defined(_MSC_VER) && !defined(__clang__)
__declspec(noinline)
#else
__attribute__((noinline))
#endif
    char* PutOneByte(const Utf8Table& table, unsigned char byte, char* p, int kept_marker) {
  if (byte == kept_marker) {
    *p = static_cast<char>(byte);
    return p + 1;
  }
  if (const std::uint32_t one = table.single(byte); one != 0) return PutLengthLast(p, one);
  std::u16string decoded;
  const char c = static_cast<char>(byte);
  AppendDecodedCp932(std::string_view(&c, 1), decoded);
  const std::string utf8 = Utf16ToUtf8(decoded);
  std::memcpy(p, utf8.data(), utf8.size());
  return p + utf8.size();
}

// The character at in[i], of which the byte after is read too, and moves past it.
MOGURAPPA_TEXT_ALWAYS_INLINE void PutCharacter(const Utf8Table& table, const unsigned char* in,
                                               std::size_t& i, char*& p, int kept_marker) {
  const std::size_t lead = Utf8Table::InLeadRange(in[i]) ? 1 : 0;
  // A pair before the marker, the marker before the single bytes: it may be one of them.
  if (const std::uint32_t entry = table.unit(in + i, lead);
      entry != 0 && (lead != 0 || in[i] != kept_marker)) {
    p = PutLengthLast(p, entry);
    i += 1 + lead;
  } else {
    p = PutOneByte(table, in[i], p, kept_marker);
    ++i;
  }
}

#ifdef MOGURAPPA_UTF8_BLOCKS
struct BlockMasks {
  std::uint64_t leads = 0;         // the bytes that may start a pair
  std::uint64_t beyond_ascii = 0;  // with the leads
  std::uint64_t markers = 0;
};

// The bytes among the 64 at `at`, as masks.
inline BlockMasks Classify(const unsigned char* at, int kept_marker) {
  // Compared as signed bytes: 81 to 9F are -127 to -97, E0 to FC -32 to -4.
  const __m128i below_81 = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i above_9f = _mm_set1_epi8(static_cast<char>(0xA0));
  const __m128i below_e0 = _mm_set1_epi8(static_cast<char>(0xDF));
  const __m128i above_fc = _mm_set1_epi8(static_cast<char>(0xFD));
  const __m128i marker = _mm_set1_epi8(static_cast<char>(kept_marker));
  BlockMasks masks;
  for (int k = 0; k < 4; ++k) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    const __m128i low = _mm_and_si128(_mm_cmpgt_epi8(b, below_81), _mm_cmplt_epi8(b, above_9f));
    const __m128i high = _mm_and_si128(_mm_cmpgt_epi8(b, below_e0), _mm_cmplt_epi8(b, above_fc));
    const auto mask = [k](__m128i bytes) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes)))
             << (16 * k);
    };
    masks.leads |= mask(_mm_or_si128(low, high));
    masks.beyond_ascii |= mask(b);
    masks.markers |= mask(_mm_cmpeq_epi8(b, marker));
  }
  // A marker beyond the bytes matches none.
  if (kept_marker < 0 || kept_marker > 0xFF) masks.markers = 0;
  return masks;
}

// The second bytes of the pairs of a block that starts at a character. Every byte outside the
// lead ranges ends a character, so each run of bytes in them starts at one: its first byte
// starts a pair, the next is that pair's second, and so on, the byte after the run being a
// second one where the run is odd. Found for all runs at once: a run that starts at an odd
// place is carried out of by an addition, which leaves the runs that start at an even place,
// and the parity of the places does the rest.
inline std::uint64_t SecondBytes(std::uint64_t leads) {
  constexpr std::uint64_t kEvenPlaces = 0x5555555555555555;
  const std::uint64_t follows_lead = leads << 1;
  const std::uint64_t odd_runs = leads & ~kEvenPlaces & ~follows_lead;
  const std::uint64_t even_runs = odd_runs + leads;
  return (kEvenPlaces ^ (even_runs << 1)) & follows_lead;
}

// Sixteen bytes copied of which the caller counts some: the room after every character covers it
// while sixteen bytes of input are left.
inline void CopySixteen(char* to, const unsigned char* from) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
}

// The characters of a block from `at`, a character at a time, each moving on by its bit of the
// leads; returns where the last of them ends, 64 or 65.
MOGURAPPA_TEXT_ALWAYS_INLINE std::size_t PutBlockFrom(const Utf8Table& table,
                                                      const unsigned char* block, std::size_t at,
                                                      std::uint64_t leads, char*& p,
                                                      int kept_marker) {
  do {
    const std::size_t lead = leads >> at & 1;
    if (const std::uint32_t entry = table.unit(block + at, lead); entry != 0) [[likely]] {
      p = PutLengthLast(p, entry);
      at += 1 + lead;
    } else {
      p = PutOneByte(table, block[at], p, kept_marker);
      ++at;
    }
  } while (at < 64);
  return at;
}
#endif

}  // namespace

std::size_t Cp932AsUtf8(std::string_view bytes, char* out, int kept_marker) {
  static_assert(std::endian::native == std::endian::little, "the entries are read as bytes");
  const Utf8Table& table = Utf8Table::Get();
  char* p = out;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
#ifdef MOGURAPPA_UTF8_BLOCKS
  // 64 bytes at a time. Japanese text mixes ASCII, kana of one byte and pairs too finely for a
  // branch on which to be foreseen: the pairs of the whole block are found at once, each
  // character beyond ASCII is looked up, and the ASCII before it is copied as it is, sixteen bytes
  // at a time. A stop every sixteen bytes keeps each run of ASCII within one copy; an ASCII
  // character there is looked up as any other. The last copy reads the sixteen bytes after the
  // block, as a pair at its end reads one.
  constexpr std::uint64_t kEverySixteen = 0x0001000100010001;
  while (i + 80 <= n) {
    const BlockMasks masks = Classify(in + i, kept_marker);
    if (masks.beyond_ascii == 0) {
      std::memcpy(p, in + i, 64);
      p += 64;
      i += 64;
      continue;
    }
    if (masks.markers != 0) {
      for (const std::size_t end = i + 64; i < end;) PutCharacter(table, in, i, p, kept_marker);
      continue;
    }
    const unsigned char* const block = in + i;
    const std::uint64_t second_bytes = SecondBytes(masks.leads);
    const std::uint64_t pair_leads = masks.leads & ~second_bytes;
    std::size_t at = 0;
    std::uint64_t stops = (masks.beyond_ascii | kEverySixteen) & ~second_bytes;
    for (; stops != 0; stops &= stops - 1) {
      const auto stop = static_cast<std::size_t>(std::countr_zero(stops));
      CopySixteen(p, block + at);
      p += stop - at;
      const std::size_t lead = pair_leads >> stop & 1;
      const std::uint32_t entry = table.unit(block + stop, lead);
      // No character there: the rest of the block as the bytes come, which may no longer be
      // the pairs found above.
      if (entry == 0) [[unlikely]] {
        at = PutBlockFrom(table, block, stop, masks.leads, p, kept_marker);
        break;
      }
      p = PutLengthLast(p, entry);
      at = stop + 1 + lead;
    }
    if (at < 64) {
      CopySixteen(p, block + at);
      p += 64 - at;
      at = 64;
    }
    i += at;
  }
  // The last block without them: each character moves on by its bit of the leads, with no wait
  // for its byte.
  if (i + 65 <= n) {
    const BlockMasks masks = Classify(in + i, kept_marker);
    if (masks.markers != 0) {
      for (const std::size_t end = i + 64; i < end;) PutCharacter(table, in, i, p, kept_marker);
    } else {
      i += PutBlockFrom(table, in + i, 0, masks.leads, p, kept_marker);
    }
  }
#endif
  // The rest a character at a time; a unit reads two bytes, up to the last.
  while (i + 1 < n) PutCharacter(table, in, i, p, kept_marker);
  if (i < n) p = PutOneByte(table, in[i], p, kept_marker);
  return static_cast<std::size_t>(p - out);
}

void AppendCp932AsUtf8(std::string_view bytes, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + Cp932AsUtf8Room(bytes.size()));
  out.resize(start + Cp932AsUtf8(bytes, out.data() + start));
}

namespace {

// The code page 932 bytes of a character of three bytes at `at` by shifts, as every processor
// reads it; kLost where ThreeByteCharacter finds none.
struct ShiftedReading {
  const Cp932Table& table;
  std::uint16_t operator()(const unsigned char* at) const {
    const std::uint32_t c = ThreeByteCharacter(at);
    return c == 0 ? Cp932Table::kLost : table[static_cast<char16_t>(c)];
  }
  // The same of a word already known to be a character of three bytes at or above U+1000.
  std::uint16_t Known(std::uint32_t word) const {
    return table[static_cast<char16_t>((word & 0x0F) << 12 | (word >> 2 & 0xFC0) |
                                       (word >> 16 & 0x3F))];
  }
};

#ifdef MOGURAPPA_UTF8_BLOCKS
// The bytes of a block of UTF-8 read in the blocks below, and a byte or two after it that the
// last character takes; sixteen more for the copy of the ASCII after the last kanji.
constexpr std::size_t kUtf8BlockRead = 64 + 2 + 16;

struct Utf8BlockMasks {
  std::uint64_t beyond_ascii = 0;
  std::uint64_t leads = 0;  // E1 to EF: characters of three bytes at or above U+1000
  std::uint64_t continuations = 0;
  bool private_use = false;  // EF A3: a character from U+F8C0 to U+F8FF starts in the block
};

// kPrivateUse: whether to look for U+F8C0 to U+F8FF, which the conversion to UTF-8 has no need to.
template <bool kPrivateUse = true>
inline Utf8BlockMasks ClassifyUtf8(const unsigned char* at) {
  // Compared as signed bytes: E1 to EF are -31 to -17, 80 to BF -128 to -65.
  const __m128i below_e1 = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i above_ef = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i above_bf = _mm_set1_epi8(static_cast<char>(0xC0));
  Utf8BlockMasks masks;
  __m128i private_use = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    const auto mask = [k](__m128i bytes) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes)))
             << (16 * k);
    };
    masks.beyond_ascii |= mask(b);
    masks.leads |= mask(_mm_and_si128(_mm_cmpgt_epi8(b, below_e1), _mm_cmplt_epi8(b, above_ef)));
    masks.continuations |= mask(_mm_cmplt_epi8(b, above_bf));
    if constexpr (kPrivateUse) {
      // Each byte with the one after it, the block's last with the first after the block.
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k + 1));
      private_use = _mm_or_si128(
          private_use, _mm_and_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(0xEF))),
                                     _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0xA3)))));
    }
  }
  masks.private_use = _mm_movemask_epi8(private_use) != 0;
  return masks;
}

// Whether the block holds only ASCII and characters of three bytes from E1 to EF, whole, from
// its first byte on: each lead followed by two continuation bytes, which nothing else is. None
// of U+F8C0 to U+F8FF either, among which are the characters of four of the extra single bytes
// (cp932_extra_singles.h), which the loop character by character notes.
inline bool OnlyAsciiAndThreeBytes(const unsigned char* block, const Utf8BlockMasks& m) {
  const std::uint64_t others = m.beyond_ascii & ~m.leads;
  const std::uint64_t expected = m.leads << 1 | m.leads << 2;
  // A lead among the last two bytes has its continuations after the block.
  const bool after_ok = (!(m.leads >> 62) || (block[64] & 0xC0) == 0x80) &&
                        (!(m.leads >> 63) || (block[65] & 0xC0) == 0x80);
  return others == expected && (others & ~m.continuations) == 0 && !m.private_use && after_ok;
}

// Copies `size` bytes of ASCII to p: sixteen at once, which is nearly always all of them, so the
// number of them decides no branch.
MOGURAPPA_TEXT_ALWAYS_INLINE char* CopyAsciiGap(char* p, const unsigned char* from,
                                                std::size_t size) {
  std::memcpy(p, from, 16);
  if (size > 16) [[unlikely]] {
    for (std::size_t k = 16; k < size; k += 16) std::memcpy(p + k, from + k, 16);
  }
  return p + size;
}

// Takes the UTF-8 at in[i..n) 64 bytes at a time where they hold only ASCII and kanji or kana,
// and leaves any other block to `step`, one character or run after the other. Japanese text
// switches between the two every few characters, and a loop for each kind of run mispredicts its
// end nearly every time: here each kanji is found by its bit, and the ASCII before it is copied
// sixteen bytes at once, with no branch on how long either run is. put_three(p, word, lost)
// writes the character whose three bytes begin `word` and sets `lost` where the table has none
// for it; such a block is taken again by `step`.
template <bool kPrivateUse, class PutThree, class Step>
MOGURAPPA_TEXT_ALWAYS_INLINE void WalkUtf8Blocks(const unsigned char* in, std::size_t n,
                                                 std::size_t& i, char*& p, PutThree put_three,
                                                 Step& step) {
  while (i + kUtf8BlockRead <= n) {
    const unsigned char* const block = in + i;
    const Utf8BlockMasks masks = ClassifyUtf8<kPrivateUse>(block);
    if (masks.beyond_ascii == 0) {
      std::memcpy(p, block, 64);
      p += 64;
      i += 64;
      continue;
    }
    if (OnlyAsciiAndThreeBytes(block, masks)) [[likely]] {
      char* const first = p;
      std::size_t from = 0;  // the end of the last character written
      bool lost_in_block = false;
      for (std::uint64_t rest = masks.leads; rest != 0; rest &= rest - 1) {
        const auto at = static_cast<std::size_t>(std::countr_zero(rest));
        p = CopyAsciiGap(p, block + from, at - from);
        std::uint32_t word;
        std::memcpy(&word, block + at, 4);
        p = put_three(p, word, lost_in_block);
        from = at + 3;
      }
      p = CopyAsciiGap(p, block + from, from < 64 ? 64 - from : 0);
      if (!lost_in_block) [[likely]] {
        i += from < 64 ? 64 : from;
        continue;
      }
      p = first;
    }
    for (const std::size_t end = i + 64; i < end;) step();
  }
}
#endif

// The loop of AppendUtf8AsCp932 once for each way of reading a character of three bytes.
template <class ThreeBytes>
MOGURAPPA_TEXT_ALWAYS_INLINE std::size_t Utf8AsCp932In(std::string_view utf8, std::string& out,
                                                       char lost, bool* valid_utf8,
                                                       bool* extra_singles,
                                                       ThreeBytes three_bytes) {
  const Cp932Table& table = Cp932Table::Get();
  const std::size_t start = out.size();
  // Never more bytes than the UTF-8 has; sixteen of room for the ASCII copies.
  out.resize(start + utf8.size() + 16);
  char* p = out.data() + start;
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t lost_count = 0;
  bool extra = false;
  std::size_t i = 0;
  // A run of ASCII, a run of characters of three bytes, or one other character.
  const auto step = [&] {
    if (in[i] < 0x80) {
      // ASCII is itself in code page 932, backslash and tilde included.
      CopyAscii(in, i, n, p);
      return;
    }
    // Runs of characters of three bytes, as every kana and kanji is; what the table does not hold
    // goes below, lost characters and surrogates among them.
    for (; i + 4 <= n; i += 3) {
      const std::uint16_t bytes = three_bytes(in + i);
      if (bytes == Cp932Table::kLost) break;
      extra |= IsExtraSingle(bytes);
      p = PutCp932(p, bytes);
    }
    if (i >= n || in[i] < 0x80) return;
    const OtherCharacter other = ReadOtherCharacter(table, in + i, n - i);
    i += other.size;
    if (!other.valid && valid_utf8 != nullptr) *valid_utf8 = false;
    if (other.bytes == Cp932Table::kLost) {
      *p++ = lost;
      ++lost_count;
    } else {
      extra |= IsExtraSingle(other.bytes);
      p = PutCp932(p, other.bytes);
    }
  };
#ifdef MOGURAPPA_UTF8_BLOCKS
  // A character the table does not hold, or a surrogate, sends its block to `step`.
  WalkUtf8Blocks<true>(
      in, n, i, p,
      [&three_bytes](char* q, std::uint32_t word, bool& lost_in_block)
          MOGURAPPA_TEXT_LAMBDA_INLINE {
            const std::uint16_t bytes = three_bytes.Known(word);
            lost_in_block |= bytes == Cp932Table::kLost;
            return PutCp932(q, bytes);
          },
      step);
#endif
  while (i < n) step();
  out.resize(static_cast<std::size_t>(p - out.data()));
  if (extra && extra_singles != nullptr) *extra_singles = true;
  return lost_count;
}

#ifdef MOGURAPPA_BIT_GATHER
// Cp932Table's entries by the bits that BMI2's gathering takes of a character of three bytes as
// one little-endian word: the low four of the first byte, then the low six of each of the others.
// kLost under U+1000, as ThreeByteCharacter leaves those. Made at the first use, as
// Cp932Utf8Entries is.
const std::uint16_t* GatheredCp932Entries() {
  static const std::unique_ptr<const std::uint16_t[]> table = [] {
    const Cp932Table& by_character = Cp932Table::Get();
    auto entries = std::make_unique<std::uint16_t[]>(0x10000);
    for (std::uint32_t bits = 0; bits < 0x10000; ++bits) {
      const std::uint32_t c = (bits & 0xF) << 12 | (bits >> 4 & 0x3F) << 6 | bits >> 10;
      entries[bits] = c < 0x1000 ? Cp932Table::kLost : by_character[static_cast<char16_t>(c)];
    }
    return std::unique_ptr<const std::uint16_t[]>(std::move(entries));
  }();
  return table.get();
}

constexpr std::uint32_t kGatheredBits = 0x3F3F0F;

// One instruction where ShiftedReading takes about ten: the difference is a tenth of the whole
// conversion of a Japanese CSV file.
struct GatheredReading {
  const std::uint16_t* entries;
  __attribute__((target("bmi2"))) std::uint16_t operator()(const unsigned char* at) const {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    if ((word & 0xC0C0F0) != 0x8080E0) return Cp932Table::kLost;
    return entries[_pext_u32(word, kGatheredBits)];
  }
  __attribute__((target("bmi2"))) std::uint16_t Known(std::uint32_t word) const {
    return entries[_pext_u32(word, kGatheredBits)];
  }
};

__attribute__((target("bmi2"))) std::size_t GatheredUtf8AsCp932(std::string_view utf8,
                                                                std::string& out, char lost,
                                                                bool* valid_utf8,
                                                                bool* extra_singles) {
  return Utf8AsCp932In(utf8, out, lost, valid_utf8, extra_singles,
                       GatheredReading{GatheredCp932Entries()});
}
#endif

}  // namespace

std::size_t AppendUtf8AsCp932(std::string_view utf8, std::string& out, char lost, bool* valid_utf8,
                              ThreeByteReading reading, bool* extra_singles) {
#ifdef MOGURAPPA_BIT_GATHER
  if (reading == ThreeByteReading::kBitGather)
    return GatheredUtf8AsCp932(utf8, out, lost, valid_utf8, extra_singles);
#else
  (void)reading;
#endif
  return Utf8AsCp932In(utf8, out, lost, valid_utf8, extra_singles,
                       ShiftedReading{Cp932Table::Get()});
}

// Each character of the basic plane straight to the UTF-8 of its code page 932 bytes, 0 for none:
// one lookup where two would be taken in turn. Made at the first use, as a constant of the whole
// plane exceeds clang's constant steps; that costs well under a millisecond.
// Its entries keep the length in the low byte.
const std::uint32_t* Cp932Utf8Entries() {
  static const std::unique_ptr<const std::uint32_t[]> table = [] {
    const Cp932Table& to_cp932 = Cp932Table::Get();
    const Utf8Table& to_utf8 = Utf8Table::Get();
    auto entries = std::make_unique<std::uint32_t[]>(0x10000);
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
      const std::uint16_t bytes = to_cp932[static_cast<char16_t>(c)];
      if (bytes == Cp932Table::kLost) continue;
      // A character of its own in both tables: no byte code page 932 holds alone starts a pair.
      const std::uint32_t entry = bytes < 0x100
                                      ? to_utf8.single(static_cast<unsigned char>(bytes))
                                      : to_utf8.pair(static_cast<unsigned char>(bytes & 0xFF),
                                                     static_cast<unsigned char>(bytes >> 8));
      entries[c] = entry >> 24 | entry << 8;
    }
    return std::unique_ptr<const std::uint32_t[]>(std::move(entries));
  }();
  return table.get();
}

namespace {

// The entry of Cp932Utf8Entries for a character of three bytes at `at` by shifts, as every
// processor reads it; 0 where ThreeByteCharacter finds none.
struct ShiftedUtf8Reading {
  const std::uint32_t* entries;
  std::uint32_t operator()(const unsigned char* at) const {
    const std::uint32_t c = ThreeByteCharacter(at);
    return c == 0 ? 0 : entries[c];
  }
  // The same of a word already known to be a character of three bytes at or above U+1000.
  std::uint32_t Known(std::uint32_t word) const {
    return entries[(word & 0x0F) << 12 | (word >> 2 & 0xFC0) | (word >> 16 & 0x3F)];
  }
};

// The loop of Utf8AsCp932Utf8 once for each way of reading a character of three bytes.
template <class ThreeBytes>
MOGURAPPA_TEXT_ALWAYS_INLINE std::size_t Utf8AsCp932Utf8In(std::string_view utf8, char* out,
                                                           char lost, std::size_t& lost_count,
                                                           bool& valid_utf8,
                                                           ThreeBytes three_bytes) {
  const std::uint32_t* const entries = Cp932Utf8Entries();
  char* p = out;
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  std::size_t lost_here = 0;
  std::size_t i = 0;
  // A run of ASCII, a run of characters of three bytes, or one other character.
  const auto step = [&] {
    if (in[i] < 0x80) {
      CopyAscii(in, i, n, p);
      return;
    }
    // Runs of characters of three bytes, as every kana and kanji is; what the table does not hold
    // goes below, lost characters and surrogates among them.
    for (; i + 4 <= n; i += 3) {
      const std::uint32_t entry = three_bytes(in + i);
      if (entry == 0) break;
      p = Put(p, entry);
    }
    if (i >= n || in[i] < 0x80) return;
    const Utf8Character character = NextUtf8Character(in + i, n - i);
    i += character.size;
    if (!character.ok) valid_utf8 = false;
    // Code page 932 holds nothing beyond the basic plane, nor bytes that are no character.
    const std::uint32_t entry =
        character.ok && character.code_point <= 0xFFFF ? entries[character.code_point] : 0;
    if (entry == 0) {
      *p++ = lost;
      ++lost_here;
    } else {
      p = Put(p, entry);
    }
  };
#ifdef MOGURAPPA_UTF8_BLOCKS
  WalkUtf8Blocks<false>(
      in, n, i, p,
      [&three_bytes](char* q, std::uint32_t word, bool& lost_in_block)
          MOGURAPPA_TEXT_LAMBDA_INLINE {
            const std::uint32_t entry = three_bytes.Known(word);
            lost_in_block |= entry == 0;
            return Put(q, entry);
          },
      step);
#endif
  while (i < n) step();
  lost_count += lost_here;
  return static_cast<std::size_t>(p - out);
}

#ifdef MOGURAPPA_BIT_GATHER
// Cp932Utf8Entries laid out as GatheredCp932Entries is, 0 under U+1000.
const std::uint32_t* GatheredUtf8Entries() {
  static const std::unique_ptr<const std::uint32_t[]> table = [] {
    const std::uint32_t* by_character = Cp932Utf8Entries();
    auto entries = std::make_unique<std::uint32_t[]>(0x10000);
    for (std::uint32_t bits = 0; bits < 0x10000; ++bits) {
      const std::uint32_t c = (bits & 0xF) << 12 | (bits >> 4 & 0x3F) << 6 | bits >> 10;
      entries[bits] = c < 0x1000 ? 0 : by_character[c];
    }
    return std::unique_ptr<const std::uint32_t[]>(std::move(entries));
  }();
  return table.get();
}

struct GatheredUtf8Reading {
  const std::uint32_t* entries;
  __attribute__((target("bmi2"))) std::uint32_t operator()(const unsigned char* at) const {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    if ((word & 0xC0C0F0) != 0x8080E0) return 0;
    return entries[_pext_u32(word, kGatheredBits)];
  }
  __attribute__((target("bmi2"))) std::uint32_t Known(std::uint32_t word) const {
    return entries[_pext_u32(word, kGatheredBits)];
  }
};

__attribute__((target("bmi2"))) std::size_t GatheredUtf8AsCp932Utf8(std::string_view utf8,
                                                                    char* out, char lost,
                                                                    std::size_t& lost_count,
                                                                    bool& valid_utf8) {
  return Utf8AsCp932Utf8In(utf8, out, lost, lost_count, valid_utf8,
                           GatheredUtf8Reading{GatheredUtf8Entries()});
}
#endif

}  // namespace

std::size_t Utf8AsCp932Utf8(std::string_view utf8, char* out, char lost, std::size_t& lost_count,
                            bool& valid_utf8, ThreeByteReading reading) {
#ifdef MOGURAPPA_BIT_GATHER
  if (reading == ThreeByteReading::kBitGather)
    return GatheredUtf8AsCp932Utf8(utf8, out, lost, lost_count, valid_utf8);
#else
  (void)reading;
#endif
  return Utf8AsCp932Utf8In(utf8, out, lost, lost_count, valid_utf8,
                           ShiftedUtf8Reading{Cp932Utf8Entries()});
}

std::size_t AppendUtf8AsCp932Utf8(std::string_view utf8, std::string& out, char lost) {
  const std::size_t start = out.size();
  out.resize(start + Utf8AsCp932Utf8Room(utf8.size()));
  std::size_t lost_count = 0;
  bool valid_utf8 = true;
  out.resize(start + Utf8AsCp932Utf8(utf8, out.data() + start, lost, lost_count, valid_utf8));
  return lost_count;
}

}  // namespace mogurappa
