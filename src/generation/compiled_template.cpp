#include "compiled_template.h"

#include <utility>

#include "generation/placeholders.h"
#include "platform/cp932.h"

namespace mogurappa {
namespace {

struct Item {
  int field;  // -1: literal text
  std::u16string text;
};

// A character that no placeholder contains. No pass ever removes it, so once it stands next to a
// slot it stays there, and no placeholder can reach across that side of the slot.
bool IsBarrier(char16_t c) { return c != u'#' && (c < u'0' || c > u'9'); }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

CompiledTemplate::CompiledTemplate(std::u16string_view event_template, int count)
    : uses_(static_cast<std::size_t>(count)),
      may_join_(static_cast<std::size_t>(count)),
      count_(count) {
  // Invariant: no empty literal and no two literals side by side, so the neighbour of a literal
  // is always a slot or an end of the template. The text before the template ends in LF and the
  // passes end with the template: both ends are barriers.
  std::vector<Item> items;
  if (!event_template.empty()) items.push_back({-1, std::u16string(event_template)});
  for (int k = 1; k <= count; ++k) {
    const std::u16string placeholder = Placeholder(k);
    std::vector<Item> next;
    next.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      Item& item = items[i];
      std::size_t hit = item.field < 0 ? item.text.find(placeholder) : std::u16string::npos;
      if (hit == std::u16string::npos) {
        next.push_back(std::move(item));
        continue;
      }
      const std::u16string& text = item.text;
      std::size_t start = 0;
      for (; hit != std::u16string::npos; hit = text.find(placeholder, start)) {
        bool left_barrier;
        if (hit > start) {
          left_barrier = IsBarrier(text[hit - 1]);
        } else {
          left_barrier = hit == 0 && i == 0;  // otherwise a slot is on the left
        }
        const std::size_t after = hit + placeholder.size();
        const bool right_barrier =
            after < text.size() ? IsBarrier(text[after]) : i + 1 == items.size();
        if (hit > start) next.push_back({-1, text.substr(start, hit - start)});
        next.push_back({k - 1, {}});
        if (!left_barrier && !right_barrier) may_join_[static_cast<std::size_t>(k - 1)] = true;
        start = after;
      }
      if (start < text.size()) next.push_back({-1, text.substr(start)});
    }
    items = std::move(next);
  }

  bool high_before = false;
  for (const Item& item : items) {
    if (item.field >= 0) {
      ++uses_[static_cast<std::size_t>(item.field)];
      pieces_.push_back({item.field, 0, 0, false, false});
      continue;
    }
    const std::size_t offset = literal_bytes_.size();
    AppendEncodedCp932(item.text, literal_bytes_);
    const Piece piece{-1, static_cast<std::uint32_t>(offset),
                      static_cast<std::uint32_t>(literal_bytes_.size() - offset),
                      IsLowSurrogate(item.text.front()), IsHighSurrogate(item.text.back())};
    if (piece.starts_with_low_surrogate && high_before) has_split_surrogates_ = true;
    high_before = high_before || piece.ends_with_high_surrogate;
    pieces_.push_back(piece);
  }
}

}  // namespace mogurappa
