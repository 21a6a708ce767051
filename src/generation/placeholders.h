// SPDX-License-Identifier: MIT

// The rules of a generation run in their plainest form: numbered placeholders #1# ... #99#, how
// a CSV line is cut into fields, and the expansion of a template into one numbered event.
// RunGeneration does not call ExpandEvent on every line: it builds the same bytes with the
// EventAssembler, and the equivalence tests and the fuzz targets hold the two in step, so these
// functions stay the reference that any faster way must match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generation/placeholder_syntax.h"

namespace mogurappa {

// The highest number a condition event can have; EventHeading gives it four digits.
inline constexpr int kMaxEventNumber = 9999;

// "#", the digits of k, "#".
inline std::u16string Placeholder(int k) { return PlaceholderText<char16_t>(k); }

// The length of the unbroken run #1#, #2#, ... found in the template: #1#, #2# and #4# count 2.
int CountPlaceholders(std::u16string_view event_template);

// True when the text holds what a Japanese input method types for a placeholder: "#", the
// number, "#", with the marks or the digits (or both) in their full-width forms ＃ and ０-９,
// as in "＃１＃" or "#１#". Such text is no placeholder; a warning about a template without one
// says why.
bool HoldsFullWidthPlaceholder(std::u16string_view text);

// "CE_" + the number in four digits + " { " + CR LF + the template, then one replacement pass
// per placeholder k = 1..count over the whole text (left to right, no overlap, inserted text not
// searched again in the same pass), then CR LF "}" CR LF CR LF. The passes are sequential on
// purpose: in #1#2# pass 1 uses up the shared "#", and a field holding #k# is replaced by a later
// pass k; users' files rely on exactly this result.
std::u16string ExpandEvent(std::u16string_view event_template, int event_number,
                           const std::vector<std::u16string>& fields, int count);

// The opening line's text, without its line break: "CE_0005 { ".
std::u16string EventHeading(int event_number);

// The fields of one CSV line: cut at every delimiter, left to right; an empty delimiter leaves
// the line whole.
void SplitFields(std::u16string_view line, std::u16string_view delimiter,
                 std::vector<std::u16string>& fields);

// One pass of the expansion: every occurrence of `from` in text, left to right and without
// overlap, replaced by `to`, into out. The same pass on the text and on its encoded bytes.
template <class Char>
void ReplaceAll(std::basic_string_view<Char> text, std::basic_string_view<Char> from,
                std::basic_string_view<Char> to, std::basic_string<Char>& out) {
  out.clear();
  std::size_t start = 0;
  for (std::size_t hit = text.find(from); hit != text.npos; hit = text.find(from, start)) {
    out.append(text.substr(start, hit - start));
    out.append(to);
    start = hit + from.size();
  }
  out.append(text.substr(start));
}

}  // namespace mogurappa
