#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cp932.h"
#include "unicode.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOGURAPPA_UTF8_BLOCKS 1
#endif

namespace mogurappa {
namespace {

// The UTF-8 bytes of every character of code page 932, learnt once from the platform's own
// decoding so that the two never disagree: by the character's first byte, and by its two bytes.
// An entry holds the length in its low byte, then up to three bytes of UTF-8.
class Utf8Table {
 public:
  static const Utf8Table& Get() {
    static const Utf8Table table;
    return table;
  }
  std::uint32_t single(unsigned char b) const { return single_[b]; }
  std::uint32_t pair(unsigned char lead, unsigned char trail) const {
    return pairs_[static_cast<std::size_t>(lead) << 8 | trail];
  }

 private:
  static std::uint32_t Entry(std::u16string_view decoded) {
    // One character of the basic plane, no replacement: anything else is looked at the slow way.
    if (decoded.size() != 1 || decoded[0] == u'\uFFFD' || IsSurrogate(decoded[0])) return 0;
    const std::string utf8 = Utf16ToUtf8(decoded);
    std::uint32_t entry = static_cast<std::uint32_t>(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * (i + 1));
    }
    return entry;
  }

  Utf8Table() {
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      single_[b] = Entry(DecodeCp932(std::string_view(&byte, 1)));
    }
    // Every pair of a byte that is no character by itself, separated by LF, which is a character
    // of its own and never a second byte: the pieces come apart again.
    std::vector<std::size_t> indices;
    std::string joined;
    for (int lead = 0x80; lead < 256; ++lead) {
      if (single_[lead] != 0) continue;
      for (int trail = 0x40; trail < 256; ++trail) {
        indices.push_back(static_cast<std::size_t>(lead) << 8 | static_cast<std::size_t>(trail));
        joined += {static_cast<char>(lead), static_cast<char>(trail), '\n'};
      }
    }
    const std::u16string decoded = DecodeCp932(joined);
    std::size_t start = 0;
    std::size_t piece = 0;
    for (std::size_t i = 0; i < decoded.size() && piece < indices.size(); ++i) {
      if (decoded[i] != u'\n') continue;
      pairs_[indices[piece++]] = Entry(std::u16string_view(decoded).substr(start, i - start));
      start = i + 1;
    }
  }

  std::array<std::uint32_t, 256> single_{};
  std::array<std::uint32_t, 256 * 256> pairs_{};
};

// Four bytes stored, of which the length counts: the room after every character allows it.
char* Put(char* p, std::uint32_t entry) {
  const std::uint32_t bytes = entry >> 8;
  std::memcpy(p, &bytes, 4);
  return p + (entry & 0xFF);
}

}  // namespace

std::size_t Cp932AsUtf8(std::string_view bytes, char* out) {
  static_assert(std::endian::native == std::endian::little, "the entries are read as bytes");
  const Utf8Table& table = Utf8Table::Get();
  char* p = out;
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    if (in[i] < 0x80) {
      // A run of ASCII, as the heading, the separators and many fields are: copied sixteen bytes
      // at a time, of which those before the first other byte count. The room after every
      // character covers the copy while sixteen bytes of input are left.
#ifdef MOGURAPPA_UTF8_BLOCKS
      while (i + 16 <= n) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), sixteen);
        const auto others = static_cast<unsigned>(_mm_movemask_epi8(sixteen));
        const std::size_t ascii =
            others == 0 ? 16 : static_cast<std::size_t>(std::countr_zero(others));
        i += ascii;
        p += ascii;
        if (ascii < 16) break;
      }
#endif
      while (i < n && in[i] < 0x80) *p++ = static_cast<char>(in[i++]);
      continue;
    }
    // Two-byte characters first: they are most of a Japanese text's other bytes.
    if (i + 1 < n) {
      if (const std::uint32_t two = table.pair(in[i], in[i + 1]); two != 0) {
        p = Put(p, two);
        i += 2;
        continue;
      }
    }
    if (const std::uint32_t one = table.single(in[i]); one != 0) {
      p = Put(p, one);
      ++i;
      continue;
    }
    // No character: decoded as it would be on its own, one U+FFFD for the byte.
    std::u16string decoded;
    AppendDecodedCp932(bytes.substr(i, 1), decoded);
    const std::string utf8 = Utf16ToUtf8(decoded);
    std::memcpy(p, utf8.data(), utf8.size());
    p += utf8.size();
    ++i;
  }
  return static_cast<std::size_t>(p - out);
}

void AppendCp932AsUtf8(std::string_view bytes, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + Cp932AsUtf8Room(bytes.size()));
  out.resize(start + Cp932AsUtf8(bytes, out.data() + start));
}

}  // namespace mogurappa
