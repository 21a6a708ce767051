#include "compiled_template.h"

#include <utility>

#include "generation/placeholders.h"
#include "platform/cp932.h"

namespace mogurappa {
namespace {

struct Item {
  int field;  // -1: literal text
  std::u16string text;
  bool exposed = false;
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

CompiledTemplate::CompiledTemplate(std::u16string_view event_template, int count)
    : runs_of_field_(static_cast<std::size_t>(count)),
      exposed_runs_of_field_(static_cast<std::size_t>(count)),
      uses_(static_cast<std::size_t>(count)),
      may_join_(static_cast<std::size_t>(count)),
      count_(count) {
  std::vector<std::u16string> placeholders;
  for (int k = 1; k <= count; ++k) placeholders.push_back(Placeholder(k));
  for (std::size_t i = 0; i < event_template.size();) {
    const bool barrier = IsBarrier(event_template[i]);
    std::size_t end = i + 1;
    while (end < event_template.size() && IsBarrier(event_template[end]) == barrier) ++end;
    const std::u16string_view text = event_template.substr(i, end - i);
    if (barrier) {
      AddLiteral(text, -1);
    } else {
      CompileRun(text, placeholders);
    }
    i = end;
  }

  // The literal bytes of neighbouring pieces are simply put together for the assembled lines:
  // a run holds only ASCII, so no character is split between two of them.
  bool high_before = false;
  for (const Piece& piece : run_pieces_) {
    if (piece.field >= 0) {
      const std::size_t k = static_cast<std::size_t>(piece.field);
      const auto run = static_cast<std::uint32_t>(piece.run);
      ++uses_[k];
      if (runs_of_field_[k].empty() || runs_of_field_[k].back() != run) {
        runs_of_field_[k].push_back(run);
      }
      if (piece.exposed) {
        may_join_[k] = true;
        if (exposed_runs_of_field_[k].empty() || exposed_runs_of_field_[k].back() != run) {
          exposed_runs_of_field_[k].push_back(run);
        }
      }
      pieces_.push_back(piece);
      pieces_.back().run = -1;
      continue;
    }
    if (piece.starts_with_low_surrogate && high_before) has_split_surrogates_ = true;
    high_before = high_before || piece.ends_with_high_surrogate;
    if (!pieces_.empty() && pieces_.back().field < 0) {
      pieces_.back().size += piece.size;
      pieces_.back().ends_with_high_surrogate = piece.ends_with_high_surrogate;
    } else {
      pieces_.push_back(piece);
      pieces_.back().run = -1;
    }
  }
  Step step{0, 0, -1};
  for (const Piece& piece : pieces_) {
    if (piece.field < 0) {
      step.offset = piece.offset;
      step.size = piece.size;
    } else {
      step.field = piece.field;
      steps_.push_back(step);
      step = {0, 0, -1};
    }
  }
  steps_.push_back(step);
  literal_size_ = literal_bytes_.size();
  literal_bytes_.append(kCopySlack, '\0');
}

void CompiledTemplate::AddLiteral(std::u16string_view text, int run) {
  const std::size_t offset = literal_bytes_.size();
  AppendEncodedCp932(text, literal_bytes_);
  run_pieces_.push_back({-1, run, static_cast<std::uint32_t>(offset),
                         static_cast<std::uint32_t>(literal_bytes_.size() - offset),
                         IsLowSurrogate(text.front()), IsHighSurrogate(text.back()), false});
}

void CompiledTemplate::CompileRun(std::u16string_view run_text,
                                  const std::vector<std::u16string>& placeholders) {
  // Invariant: no empty literal and no two literals side by side, so the neighbour of a literal
  // is always a slot or an end of the run, and both ends of a run are barriers.
  std::vector<Item> items{{-1, std::u16string(run_text)}};
  std::vector<Item> next;
  for (int k = 1; k <= count_ && run_text.find(u'#') != std::u16string_view::npos; ++k) {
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

  const int run = static_cast<int>(runs_.size());
  runs_.push_back({std::u16string(run_text), static_cast<std::uint32_t>(run_pieces_.size()), 0});
  for (const Item& item : items) {
    if (item.field < 0) {
      AddLiteral(item.text, run);
    } else {
      run_pieces_.push_back({item.field, run, 0, 0, false, false, item.exposed});
    }
  }
  runs_.back().pieces = static_cast<std::uint32_t>(run_pieces_.size()) - runs_.back().first_piece;
}

}  // namespace mogurappa
