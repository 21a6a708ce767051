// SPDX-License-Identifier: MIT
#include "field_scan.h"

#include <array>
#include <bit>

#include "generation/cp932_passthrough.h"
#include "generation/placeholder_syntax.h"
#include "generation/sure_pairs.h"
#include "generation/vector_width.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOGURAPPA_FIELD_SCAN_BLOCKS 1
#endif
#ifdef MOGURAPPA_VECTORS_256
#include <immintrin.h>
#endif

namespace mogurappa {
namespace {

enum : std::uint8_t {
  kLeadByte = 8,    // byte class only: the first byte of a two-byte character, or invalid
  kDelimiter = 16,  // byte class only
};

// A "#" byte is always the character "#": a field holds one exactly when its bytes do.
static_assert(kPlaceholderMarker < kLowestSecondByte);
constexpr unsigned char kMarkerByte = static_cast<unsigned char>(kPlaceholderMarker);

}  // namespace

FieldScanner::FieldScanner(int delimiter, VectorWidth width)
    : delimiter_(delimiter), width_(width) {
  const Cp932Passthrough& passthrough = Cp932Passthrough::Get();
  bool usual_layout = true;
  for (int b = 0; b < 256; ++b) {
    const bool single = passthrough.single(static_cast<unsigned char>(b));
    std::uint8_t c = 0;
    if (b == kMarkerByte) c |= kFieldHasHash;
    if (b >= 0x80 && !single) {
      c |= kLeadByte;
    } else if (!single) {
      c |= kFieldNeedsConversion;
    }
    byte_class_[b] = c;
    // The blocks read every byte of 0x80 and above but 0xA1-0xDF as the first of a pair, as
    // the bytes are read one by one where the platform's conversion has the usual layout: ASCII
    // and 0xA1-0xDF are whole characters, and nothing else is.
    const bool expect_single = b < 0x80 || (b >= 0xA1 && b <= 0xDF);
    if (single != expect_single) usual_layout = false;
  }
  if (delimiter >= 0) byte_class_[delimiter] = kDelimiter;
#ifdef MOGURAPPA_FIELD_SCAN_BLOCKS
  blocks_ = usual_layout;
#else
  (void)usual_layout;
#endif
}

void FieldScanner::Scan(const unsigned char* line, std::size_t size, ScannedFields& fields) const {
  if (blocks_) {
    ScanBlocks(line, size, fields);
  } else {
    ScanBytewise(line, size, fields);
  }
}

void FieldScanner::ScanBytewise(const unsigned char* bytes, std::size_t size,
                                ScannedFields& fields) const {
  fields.clear();
  const Cp932Passthrough& passthrough = Cp932Passthrough::Get();
  std::uint8_t flags = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < size;) {
    const std::uint8_t c = byte_class_[bytes[i]];
    if (!(c & (kLeadByte | kDelimiter))) {
      flags |= c;
      ++i;
    } else if (c & kDelimiter) {
      fields.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(i), flags});
      flags = 0;
      begin = ++i;
    } else if (passthrough.pair_at(bytes + i)) {
      // A second byte is never below kLowestSecondByte, so it is never the delimiter; after the end
      // of the line come zeros, which pair with nothing.
      i += 2;
    } else {
      flags |= kFieldNeedsConversion;
      ++i;
    }
  }
  fields.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(size), flags});
}

#ifdef MOGURAPPA_FIELD_SCAN_BLOCKS
namespace {

// One bit of a std::uint64_t for each byte of a block.
constexpr std::size_t kBlockBytes = 64;
// A block is read whole from wherever the line's last one starts, and the byte after it.
static_assert(FieldScanner::kSlack >= kBlockBytes);

struct BlockMasks {
  // 0x80 and above but for the whole characters 0xA1-0xDF: the lead bytes, and the bytes that
  // are no character at all. Each is read as the first byte of a pair; the pair of one that is
  // no character never comes back unchanged, so the line is then scanned again byte by byte.
  std::uint64_t lead_like = 0;
  std::uint64_t hash = 0;
  std::uint64_t delimiter = 0;
  // The byte and the next are a pair that surely comes back unchanged; the pairs of the lead
  // bytes not marked here are looked up one by one.
  std::uint64_t sure_pair = 0;
};

// b in [low, high], unsigned: b - low wraps above high - low for everything outside.
__m128i InRange(__m128i b, unsigned char low, unsigned char high) {
  const __m128i shifted = _mm_sub_epi8(b, _mm_set1_epi8(static_cast<char>(low)));
  return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(high - low))),
                        shifted);
}

std::uint64_t Bits(int mask, int part) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(mask) & 0xFFFFu) << (16 * part);
}

struct Lanes128 {
  template <bool kWithDelimiter>
  static BlockMasks Classify(const unsigned char* p, int delimiter) {
    BlockMasks m;
    const __m128i hash = _mm_set1_epi8(static_cast<char>(kMarkerByte));
    const __m128i delimiters = _mm_set1_epi8(static_cast<char>(delimiter));
    for (int part = 0; part < 4; ++part) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      // movemask reads the sign bits alone: "0x80 and above".
      m.lead_like |= Bits(_mm_movemask_epi8(b) & ~_mm_movemask_epi8(InRange(b, 0xA1, 0xDF)), part);
      m.hash |= Bits(_mm_movemask_epi8(_mm_cmpeq_epi8(b, hash)), part);
      if constexpr (kWithDelimiter) {
        m.delimiter |= Bits(_mm_movemask_epi8(_mm_cmpeq_epi8(b, delimiters)), part);
      }
    }
    return m;
  }
};

#ifdef MOGURAPPA_VECTORS_256
MOGURAPPA_TARGET_256 inline __m256i InRange(__m256i b, unsigned char low, unsigned char high) {
  const __m256i shifted = _mm256_sub_epi8(b, _mm256_set1_epi8(static_cast<char>(low)));
  return _mm256_cmpeq_epi8(
      _mm256_min_epu8(shifted, _mm256_set1_epi8(static_cast<char>(high - low))), shifted);
}

MOGURAPPA_TARGET_256 inline std::uint64_t Bits(__m256i m, int half) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(m))) << (32 * half);
}

MOGURAPPA_TARGET_256 inline __m256i Table(const std::array<std::uint8_t, 16>& table) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// The same, 32 bytes at a time, and the sure pairs.
struct Lanes256 {
  template <bool kWithDelimiter>
  MOGURAPPA_TARGET_256 static BlockMasks Classify(const unsigned char* p, int delimiter) {
    BlockMasks m;
    const __m256i hash = _mm256_set1_epi8(static_cast<char>(kMarkerByte));
    const __m256i delimiters = _mm256_set1_epi8(static_cast<char>(delimiter));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lead_high = Table(sure_pairs::kSureLeadHigh);
    const __m256i lead_low = Table(sure_pairs::kSureLeadLow);
    const __m256i trail_high = Table(sure_pairs::kSureTrailHigh);
    const __m256i trail_low = Table(sure_pairs::kSureTrailLow);
    for (int half = 0; half < 2; ++half) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
      m.lead_like |= Bits(b, half) & ~Bits(InRange(b, 0xA1, 0xDF), half);
      m.hash |= Bits(_mm256_cmpeq_epi8(b, hash), half);
      if constexpr (kWithDelimiter) m.delimiter |= Bits(_mm256_cmpeq_epi8(b, delimiters), half);

      // The next byte of each: the block's last one reads the first byte after the block.
      const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half + 1));
      const __m256i rows = _mm256_and_si256(
          _mm256_and_si256(
              _mm256_shuffle_epi8(lead_high, _mm256_and_si256(_mm256_srli_epi16(b, 4), nibble)),
              _mm256_shuffle_epi8(lead_low, _mm256_and_si256(b, nibble))),
          _mm256_and_si256(
              _mm256_shuffle_epi8(trail_high, _mm256_and_si256(_mm256_srli_epi16(t, 4), nibble)),
              _mm256_shuffle_epi8(trail_low, _mm256_and_si256(t, nibble))));
      const __m256i trail =
          _mm256_andnot_si256(_mm256_cmpeq_epi8(t, _mm256_set1_epi8(0x7F)), InRange(t, 0x40, 0xFC));
      m.sure_pair |=
          Bits(_mm256_andnot_si256(_mm256_cmpeq_epi8(rows, _mm256_setzero_si256()), trail), half);
    }
    return m;
  }
};
#endif

// Room for the fields of one more block, and for the last one.
constexpr std::size_t kBlockFieldRoom = kBlockBytes + 1;

// The fields of the line, or false where a pair does not come back unchanged or a byte is no
// character: the line must then be scanned byte by byte.
template <class Lanes, bool kWithDelimiter>
MOGURAPPA_ALWAYS_INLINE bool ScanInBlocks(const unsigned char* line, std::size_t size,
                                          int delimiter, ScannedFields& fields) {
  constexpr std::uint64_t kEven = 0x5555555555555555ULL;
  const Cp932Passthrough& passthrough = Cp932Passthrough::Get();
  bool hash = false;  // the field still open holds a "#"
  std::size_t begin = 0;
  std::size_t count = 0;
  std::uint64_t lead_before = 0;  // the last byte of the previous block was a lead byte
  std::uint8_t pairs_pass = 1;
  if (fields.size() < kBlockFieldRoom) fields.resize(kBlockFieldRoom);
  for (std::size_t base = 0; base < size; base += kBlockBytes) {
    const BlockMasks m = Lanes::template Classify<kWithDelimiter>(line + base, delimiter);
    const std::size_t left = size - base;
    const std::uint64_t valid =
        left >= kBlockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;

    // Which bytes of the stretches of lead-like bytes are first bytes: every other one from
    // the start of the stretch. Adding a stretch's start bit clears the stretch, so the changed
    // bits are the stretch; a stretch that goes on from the previous block starts at bit 0 with
    // the parity that block left. Bit by bit, bit 0 first, for "A亜唖AャA":
    //
    //   byte            41 88 9F 88 A0 41 83 83 41
    //   a                0  1  1  1  1  0  1  1  0   lead-like: 0x80 and up, no half-width kana
    //   starts           0  1  0  0  0  0  1  0  0   a & ~(a << 1)
    //   even_starts      0  0  0  0  0  0  1  0  0
    //   odd_starts       0  1  0  0  0  0  0  0  0
    //   a + even_starts  0  1  1  1  1  0  0  0  1   the carry runs through 6-7 into 8
    //   from_even        0  0  0  0  0  0  1  1  0   the changed bits that are in a
    //   a + odd_starts   0  0  0  0  0  1  1  1  0
    //   from_odd         0  1  1  1  1  0  0  0  0
    //   leads            0  1  0  1  0  0  1  0  0   from_even's even bits, from_odd's odd ones
    //
    // Had the previous block ended in a lead byte, bit 0 here would be its trail: carried moves
    // that stretch's start to the odd starts, whose odd bits leave bit 0 out.
    const std::uint64_t a = m.lead_like & valid;
    const std::uint64_t starts = a & ~(a << 1);
    std::uint64_t even_starts = starts & kEven;
    std::uint64_t odd_starts = starts & ~kEven;
    const std::uint64_t carried = lead_before & a & 1;
    even_starts &= ~carried;
    odd_starts |= carried;
    const std::uint64_t from_even = a & (a ^ (a + even_starts));
    const std::uint64_t from_odd = a & (a ^ (a + odd_starts));
    const std::uint64_t leads = (from_even & kEven) | (from_odd & ~kEven);
    lead_before = leads >> 63;

    // No branch per pair: the loads of one need not wait for the last one's outcome.
    const unsigned char* const block = line + base;
    for (std::uint64_t rest = leads & ~m.sure_pair; rest != 0; rest &= rest - 1) {
      pairs_pass &= passthrough.pair_flag_at(block + static_cast<unsigned>(std::countr_zero(rest)));
    }

    if (fields.size() - count < kBlockFieldRoom) fields.resize(2 * fields.size());
    ScannedField* const first = fields.data() + count;
    const std::uint64_t delimiters = m.delimiter & valid;
    // Eight fields at a time, whether the block has them or not: a branch per field would be
    // mispredicted at the end of nearly every block. What is written past the last one is
    // room, overwritten later or cut off at the end.
    ScannedField* out = first;
    auto at = static_cast<std::uint32_t>(begin);
    for (std::uint64_t rest = delimiters; rest != 0; out += 8) {
      for (int j = 0; j < 8; ++j) {
        const auto end =
            static_cast<std::uint32_t>(base + static_cast<unsigned>(std::countr_zero(rest)));
        out[j] = {at, end, 0};
        at = end + 1;
        rest &= rest - 1;
      }
    }
    out = first + std::popcount(delimiters);
    if (delimiters != 0) begin = base + static_cast<unsigned>(64 - std::countl_zero(delimiters));
    // A "#" is rare: each is put in its field afterwards, found by the delimiters before it.
    if (hash && out != first) {
      first->flags = kFieldHasHash;
      hash = false;
    }
    for (std::uint64_t rest = m.hash & valid; rest != 0; rest &= rest - 1) {
      const std::uint64_t before = delimiters & ((std::uint64_t{1} << std::countr_zero(rest)) - 1);
      ScannedField* const field = first + std::popcount(before);
      if (field < out) {
        field->flags = kFieldHasHash;
      } else {
        hash = true;  // the field still open
      }
    }
    count = static_cast<std::size_t>(out - fields.data());
  }
  fields[count++] = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(size),
                     static_cast<std::uint8_t>(hash * kFieldHasHash)};
  fields.resize(count);
  return pairs_pass != 0;
}

bool ScanIn128(const unsigned char* line, std::size_t size, int delimiter, ScannedFields& fields) {
  return delimiter >= 0 ? ScanInBlocks<Lanes128, true>(line, size, delimiter, fields)
                        : ScanInBlocks<Lanes128, false>(line, size, delimiter, fields);
}

#ifdef MOGURAPPA_VECTORS_256
MOGURAPPA_TARGET_256 bool ScanIn256(const unsigned char* line, std::size_t size, int delimiter,
                                    ScannedFields& fields) {
  return delimiter >= 0 ? ScanInBlocks<Lanes256, true>(line, size, delimiter, fields)
                        : ScanInBlocks<Lanes256, false>(line, size, delimiter, fields);
}
#endif

}  // namespace

void FieldScanner::ScanBlocks(const unsigned char* line, std::size_t size,
                              ScannedFields& fields) const {
#ifdef MOGURAPPA_VECTORS_256
  const bool scanned = width_ == VectorWidth::k256 ? ScanIn256(line, size, delimiter_, fields)
                                                   : ScanIn128(line, size, delimiter_, fields);
#else
  const bool scanned = ScanIn128(line, size, delimiter_, fields);
#endif
  if (!scanned) ScanBytewise(line, size, fields);
}
#else
void FieldScanner::ScanBlocks(const unsigned char* line, std::size_t size,
                              ScannedFields& fields) const {
  ScanBytewise(line, size, fields);
}
#endif

}  // namespace mogurappa
