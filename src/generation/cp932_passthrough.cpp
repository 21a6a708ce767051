#include "cp932_passthrough.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/cp932.h"
#include "platform/unicode.h"

namespace mogurappa {
namespace {

// One decoded character that stands for nothing but the bytes it came from: not a replacement,
// not a surrogate, and ASCII only when it came from that same ASCII byte.
bool IsPlainCharacter(const std::u16string& decoded, char16_t ascii_origin) {
  if (decoded.size() != 1) return false;
  const char16_t c = decoded[0];
  if (c == u'\uFFFD' || IsSurrogate(c)) return false;
  return c < 0x80 ? c == ascii_origin : ascii_origin == 0;
}

}  // namespace

const Cp932Passthrough& Cp932Passthrough::Get() {
  static const Cp932Passthrough table;
  return table;
}

Cp932Passthrough::Cp932Passthrough() {
  for (int b = 0; b < 256; ++b) {
    const std::string bytes(1, static_cast<char>(b));
    const std::u16string decoded = DecodeCp932(bytes);
    if (IsPlainCharacter(decoded, b < 0x80 ? static_cast<char16_t>(b) : 0) &&
        EncodeCp932(decoded) == bytes) {
      single_[b] = true;
    }
  }

  // Every candidate pair in one conversion each way, separated by LF: LF is a character of its
  // own in code page 932 and never the second byte of one, so the pieces come apart again.
  std::vector<std::pair<unsigned char, unsigned char>> candidates;
  std::string joined;
  for (int lead = 0x80; lead < 256; ++lead) {
    if (single_[lead]) continue;
    for (int trail = 0x40; trail < 256; ++trail) {
      candidates.emplace_back(lead, trail);
      joined.push_back(static_cast<char>(lead));
      joined.push_back(static_cast<char>(trail));
      joined.push_back('\n');
    }
  }
  const std::u16string decoded = DecodeCp932(joined);
  std::vector<std::u16string> pieces(1);
  for (char16_t c : decoded) {
    if (c == u'\n') {
      pieces.emplace_back();
    } else {
      pieces.back().push_back(c);
    }
  }
  pieces.pop_back();                               // after the last LF
  if (pieces.size() != candidates.size()) return;  // nothing passes through: always correct

  std::vector<std::size_t> plain;
  std::u16string reencode;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!IsPlainCharacter(pieces[i], 0)) continue;
    plain.push_back(i);
    reencode += pieces[i];
    reencode.push_back(u'\n');
  }
  const std::string encoded = EncodeCp932(reencode);
  std::size_t pos = 0;
  for (std::size_t i : plain) {
    const std::size_t end = encoded.find('\n', pos);
    if (end == std::string::npos) return;
    const auto [lead, trail] = candidates[i];
    if (end - pos == 2 && static_cast<unsigned char>(encoded[pos]) == lead &&
        static_cast<unsigned char>(encoded[pos + 1]) == trail) {
      pairs_[static_cast<std::size_t>(trail) << 8 | lead] = 1;
    }
    pos = end + 1;
  }
}

}  // namespace mogurappa
