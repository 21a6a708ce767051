// SPDX-License-Identifier: MIT
#include "field_scan.h"

#include <bit>

#include "generation/cp932_passthrough.h"
#include "generation/placeholder_syntax.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOGURAPPA_FIELD_SCAN_BLOCKS 1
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

// Lead bytes of code page 932: 0x81-0x9F and 0xE0-0xFC. Every one of them can also be a second
// byte, so a stretch of them is read in pairs from its start.
bool IsLeadRange(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

FieldScanner::FieldScanner(int delimiter) : delimiter_(delimiter) {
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
    // The blocks assume what the platform's conversion told: ASCII and 0xA1-0xDF are whole
    // characters, the lead bytes are not, and nothing else pairs with a second byte.
    const bool expect_single = b < 0x80 || (b >= 0xA1 && b <= 0xDF);
    if (single != expect_single) usual_layout = false;
    if (!single && !IsLeadRange(b)) {
      for (int t = 0; t < 256; ++t) {
        const unsigned char both[2] = {static_cast<unsigned char>(b),
                                       static_cast<unsigned char>(t)};
        if (passthrough.pair_at(both)) {
          usual_layout = false;
        }
      }
    }
  }
  if (delimiter >= 0) byte_class_[delimiter] = kDelimiter;
#ifdef MOGURAPPA_FIELD_SCAN_BLOCKS
  blocks_ = usual_layout;
#else
  (void)usual_layout;
#endif
}

void FieldScanner::Scan(const unsigned char* line, std::size_t size,
                        std::vector<ScannedField>& fields) const {
  if (blocks_) {
    ScanBlocks(line, size, fields);
  } else {
    ScanBytewise(line, size, fields);
  }
}

void FieldScanner::ScanBytewise(const unsigned char* bytes, std::size_t size,
                                std::vector<ScannedField>& fields) const {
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
// A block is read whole from wherever the line's last one starts.
static_assert(FieldScanner::kSlack >= kBlockBytes - 1);

struct BlockMasks {
  std::uint64_t lead_range = 0;  // 0x81-0x9F, 0xE0-0xFC
  std::uint64_t lone_high = 0;   // 0x80 and above, neither lead range nor 0xA1-0xDF
  std::uint64_t hash = 0;
  std::uint64_t delimiter = 0;
};

// b in [low, high], unsigned: b - low wraps above high - low for everything outside.
__m128i InRange(__m128i b, unsigned char low, unsigned char high) {
  const __m128i shifted = _mm_sub_epi8(b, _mm_set1_epi8(static_cast<char>(low)));
  return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(high - low))),
                        shifted);
}

std::uint64_t Bits(__m128i m, int part) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m))) << (16 * part);
}

BlockMasks Classify(const unsigned char* p, int delimiter) {
  BlockMasks m;
  const __m128i hash = _mm_set1_epi8(static_cast<char>(kMarkerByte));
  const __m128i delim = _mm_set1_epi8(static_cast<char>(delimiter));
  for (int part = 0; part < 4; ++part) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const __m128i lead = _mm_or_si128(InRange(b, 0x81, 0x9F), InRange(b, 0xE0, 0xFC));
    m.lead_range |= Bits(lead, part);
    // The sign bit alone says "0x80 and above"; movemask reads nothing else.
    m.lone_high |= Bits(_mm_andnot_si128(_mm_or_si128(lead, InRange(b, 0xA1, 0xDF)), b), part);
    m.hash |= Bits(_mm_cmpeq_epi8(b, hash), part);
    if (delimiter >= 0) m.delimiter |= Bits(_mm_cmpeq_epi8(b, delim), part);
  }
  return m;
}

}  // namespace

void FieldScanner::ScanBlocks(const unsigned char* line, std::size_t size,
                              std::vector<ScannedField>& fields) const {
  fields.clear();
  constexpr std::uint64_t kEven = 0x5555555555555555ULL;
  const Cp932Passthrough& passthrough = Cp932Passthrough::Get();
  bool hash = false;  // the field still open holds a "#"
  std::size_t begin = 0;
  std::uint64_t lead_before = 0;  // the last byte of the previous block was a lead byte
  std::uint64_t lone_high = 0;
  bool pairs_pass = true;
  for (std::size_t base = 0; base < size; base += kBlockBytes) {
    const BlockMasks m = Classify(line + base, delimiter_);
    const std::size_t left = size - base;
    const std::uint64_t valid =
        left >= kBlockBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;

    // Which bytes of the stretches of lead-range bytes are first bytes: every other one from
    // the start of the stretch. Adding a stretch's start bit clears the stretch, so the changed
    // bits are the stretch; a stretch that goes on from the previous block starts at bit 0 with
    // the parity that block left.
    const std::uint64_t a = m.lead_range & valid;
    const std::uint64_t starts = a & ~(a << 1);
    std::uint64_t even_starts = starts & kEven;
    std::uint64_t odd_starts = starts & ~kEven;
    if (lead_before && (a & 1)) {
      even_starts &= ~std::uint64_t{1};
      odd_starts |= 1;
    }
    const std::uint64_t from_even = a & (a ^ (a + even_starts));
    const std::uint64_t from_odd = a & (a ^ (a + odd_starts));
    const std::uint64_t leads = (from_even & kEven) | (from_odd & ~kEven);
    const std::uint64_t seconds = (leads << 1) | lead_before;
    lead_before = leads >> 63;

    // A byte of 0x80 or above that is neither a lead byte nor a whole character, standing where
    // a character starts, or a pair that does not come back unchanged. No branch per pair: the
    // loads of one need not wait for the last one's outcome.
    lone_high |= m.lone_high & ~seconds & valid;
    for (std::uint64_t rest = leads; rest != 0; rest &= rest - 1) {
      pairs_pass &= passthrough.pair_at(line + base + std::countr_zero(rest));
    }

    const std::size_t first = fields.size();
    const std::uint64_t delimiters = m.delimiter & valid;
    for (std::uint64_t rest = delimiters; rest != 0; rest &= rest - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(rest));
      fields.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(at), 0});
      begin = at + 1;
    }
    // A "#" is rare: each is put in its field afterwards, found by the delimiters before it.
    if (hash && delimiters != 0) {
      fields[first].flags = kFieldHasHash;
      hash = false;
    }
    for (std::uint64_t rest = m.hash & valid; rest != 0; rest &= rest - 1) {
      const std::uint64_t before = delimiters & ((std::uint64_t{1} << std::countr_zero(rest)) - 1);
      const std::size_t k = first + static_cast<std::size_t>(std::popcount(before));
      if (k < fields.size()) {
        fields[k].flags = kFieldHasHash;
      } else {
        hash = true;  // the field still open
      }
    }
  }
  fields.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(size),
                    static_cast<std::uint8_t>(hash * kFieldHasHash)});
  if (lone_high != 0 || !pairs_pass) ScanBytewise(line, size, fields);
}
#else
void FieldScanner::ScanBlocks(const unsigned char* line, std::size_t size,
                              std::vector<ScannedField>& fields) const {
  ScanBytewise(line, size, fields);
}
#endif

}  // namespace mogurappa
