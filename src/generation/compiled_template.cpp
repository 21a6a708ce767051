// SPDX-License-Identifier: MIT
#include "compiled_template.h"

#include <algorithm>
#include <utility>

#include "generation/placeholders.h"
#include "platform/unicode.h"
#include "text/cp932.h"

namespace mogurappa {
namespace {

struct Item {
  int field;  // -1: literal text
  std::u16string text;
  bool exposed = false;
};

void AddOnce(std::vector<std::uint32_t>& list, std::uint32_t value) {
  if (list.empty() || list.back() != value) list.push_back(value);
}

}  // namespace

CompiledTemplate::CompiledTemplate(std::u16string_view event_template, int count,
                                   OutputEncoding encoding)
    : stretches_of_field_(static_cast<std::size_t>(count)),
      exposed_stretches_of_field_(static_cast<std::size_t>(count)),
      uses_(static_cast<std::size_t>(count)),
      count_(count),
      encoding_(encoding) {
  std::vector<std::u16string> placeholders;
  for (int k = 1; k <= count; ++k) placeholders.push_back(Placeholder(k));
  bool high_before = false;  // the last literal between stretches ended with a high surrogate
  for (std::size_t i = 0; i < event_template.size();) {
    const bool barrier = IsBarrier(event_template[i]);
    std::size_t end = i + 1;
    while (end < event_template.size() && IsBarrier(event_template[end]) == barrier) ++end;
    const std::u16string_view text = event_template.substr(i, end - i);
    if (barrier) {
      if (high_before && IsLowSurrogate(text.front())) has_split_surrogates_ = true;
      high_before = IsHighSurrogate(text.back());
      AddLiteral(text);
    } else {
      CompileStretch(text, placeholders);
    }
    i = end;
  }
  literal_size_ = literal_bytes_.size();
  literal_bytes_.append(kOverCopy, '\0');
}

void CompiledTemplate::AddLiteral(std::u16string_view text) {
  const std::size_t offset = literal_bytes_.size();
  std::string cp932;
  if (AppendEncodedCp932(text, cp932, kLostMarker) > 0) loses_characters_ = true;
  if (text.find(kLostMarkerCharacter) != std::u16string_view::npos) holds_marker_ = true;
  if (encoding_ == OutputEncoding::kCp932) {
    literal_bytes_ += cp932;
  } else {
    // Through code page 932, so that the UTF-8 holds exactly its characters.
    literal_bytes_.resize(offset + Cp932AsUtf8Room(cp932.size()));
    literal_bytes_.resize(offset + Cp932AsUtf8(cp932, literal_bytes_.data() + offset,
                                               static_cast<unsigned char>(kLostMarker)));
  }
  // Joined to the open step, whose bytes end where these begin, up to kLiteralMove bytes a step:
  // the steps then copy every literal in one move, without looking at its size. The rest goes to
  // steps without a slot.
  for (std::size_t at = offset; at < literal_bytes_.size();) {
    if (!step_open_ || steps_.back().size == kLiteralMove) {
      steps_.push_back({static_cast<std::uint32_t>(at), 0, static_cast<std::uint32_t>(count_)});
      step_open_ = true;
    }
    const std::size_t take =
        std::min(literal_bytes_.size() - at, kLiteralMove - std::size_t{steps_.back().size});
    steps_.back().size += static_cast<std::uint32_t>(take);
    at += take;
  }
}

void CompiledTemplate::AddSlot(int field) {
  if (!step_open_) {
    steps_.push_back(
        {static_cast<std::uint32_t>(literal_bytes_.size()), 0, static_cast<std::uint32_t>(field)});
  } else {
    steps_.back().field = static_cast<std::uint32_t>(field);
  }
  step_open_ = false;
}

void CompiledTemplate::CompileStretch(std::u16string_view stretch_text,
                                      const std::vector<std::u16string>& placeholders) {
  // Invariant: no empty literal and no two literals side by side, so the neighbour of a literal
  // is always a slot or an end of the stretch, and both ends of a stretch are barriers.
  std::vector<Item> items{{-1, std::u16string(stretch_text)}};
  std::vector<Item> next;
  // The numbers whose placeholders the stretch holds, from one scan: a pass finds nothing in the
  // pieces that earlier passes leave unless it finds something in the whole stretch, and a scan
  // per number cost a large template most of its preparation.
  std::vector<int> numbers;
  for (std::size_t i = 0; i < stretch_text.size(); ++i) {
    const int k = PlaceholderAt(stretch_text, i);
    if (k >= 1 && k <= count_) numbers.push_back(k);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  for (const int k : numbers) {
    const std::u16string& placeholder = placeholders[static_cast<std::size_t>(k - 1)];
    bool found = false;
    for (const Item& item : items)
      found = found || (item.field < 0 && item.text.find(placeholder) != std::u16string::npos);
    if (!found) continue;
    next.clear();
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
        // The exposed rule, on which the fast path rests. A slot is exposed unless a barrier is
        // next to it: since a stretch holds none, unless it is the first or the last piece of its
        // stretch, with the barrier (or the template's start or end) beyond. A line troubles a
        // stretch when a field with a "#" fills one of its slots, or a field without a barrier
        // (empty, or digits alone) fills an exposed one; the other stretches are filled as the
        // steps say, without the passes.
        //
        // Why that is enough: every match of every pass is "#", digits, "#", so it starts and ends
        // with a "#" and holds no barrier. Take a slot whose field holds no "#". A match that
        // holds a character of the field, or runs across it where it is empty, must reach past
        // both of its ends, so it holds the whole field and both neighbours of the slot. With a
        // barrier in the field that cannot be; without one the slot is not exposed, so one of its
        // neighbours is a barrier, and again it cannot be. So in a stretch the line does not
        // trouble, no match of any pass touches a slot: each pass finds exactly what it finds
        // here, where the slots are opaque, and the passes' text is the steps with their slots
        // filled.
        //
        // Between hits of one pass there is either literal text or the slot just made.
        const bool left_barrier = hit > start ? IsBarrier(text[hit - 1]) : hit == 0 && i == 0;
        const std::size_t after = hit + placeholder.size();
        const bool right_barrier =
            after < text.size() ? IsBarrier(text[after]) : i + 1 == items.size();
        if (hit > start) next.push_back({-1, text.substr(start, hit - start)});
        next.push_back({k - 1, {}, !left_barrier && !right_barrier});
        start = after;
      }
      if (start < text.size()) next.push_back({-1, text.substr(start)});
    }
    std::swap(items, next);
  }

  const auto stretch = static_cast<std::uint32_t>(stretches_.size());
  const auto steps = static_cast<std::uint32_t>(steps_.size());
  // The text before the stretch and the stretch's first literal or slot share one step.
  const std::string bytes(stretch_text.begin(), stretch_text.end());
  if (step_open_) {
    stretches_.push_back({bytes, steps - 1, steps_.back().size, 0});
  } else {
    stretches_.push_back({bytes, steps, 0, 0});
  }
  for (const Item& item : items) {
    if (item.field < 0) {
      AddLiteral(item.text);
      continue;
    }
    const std::size_t k = static_cast<std::size_t>(item.field);
    AddSlot(item.field);
    ++uses_[k];
    AddOnce(stretches_of_field_[k], stretch);
    if (item.exposed) {
      if (exposed_stretches_of_field_[k].empty()) fields_exposed_.push_back(item.field);
      AddOnce(exposed_stretches_of_field_[k], stretch);
    }
  }
  step_open_ = false;
  stretches_.back().end = static_cast<std::uint32_t>(steps_.size());
}

}  // namespace mogurappa
