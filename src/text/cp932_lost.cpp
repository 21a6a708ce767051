// SPDX-License-Identifier: MIT
#include <algorithm>

#include "cp932.h"
#include "platform/unicode.h"

namespace mogurappa {

// Encodes the whole text once and, only if something is lost, each character alone to find which.
std::vector<std::u16string> LostInCp932(std::u16string_view text, std::size_t most) {
  std::vector<std::u16string> lost;
  std::string scratch;
  // Most text loses nothing: one conversion says so.
  if (AppendEncodedCp932(text, scratch, '\xFF') == 0) return lost;
  for (std::size_t i = 0; i < text.size() && lost.size() < most;) {
    // A valid pair is taken whole; a lone surrogate counts as a character of its own.
    const std::size_t n =
        IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
    const std::u16string character(text.substr(i, n));
    i += n;
    scratch.clear();
    if (AppendEncodedCp932(character, scratch, '\xFF') == 0) continue;
    // Repeats are skipped, so they do not count towards `most`.
    if (std::find(lost.begin(), lost.end(), character) == lost.end()) lost.push_back(character);
  }
  return lost;
}

}  // namespace mogurappa
