// SPDX-License-Identifier: MIT
#include "event_assembler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "generation/cp932_passthrough.h"
#include "generation/placeholders.h"
#include "platform/unicode.h"
#include "text/cp932.h"

#ifdef MOGURAPPA_VECTORS_256
#include <immintrin.h>
#endif
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MOGURAPPA_UTF8_SCAN_BLOCKS 1
#endif

namespace mogurappa {
namespace {

constexpr std::uint8_t kHasHash = kFieldHasHash;
constexpr std::uint8_t kNeedsConversion = kFieldNeedsConversion;

// Empty, or digits alone: such a field can join its neighbours into a placeholder.
bool AllDigits(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (!IsPlaceholderDigit(bytes[i])) return false;
  }
  return true;
}

// A byte below kLowestSecondByte that decodes to the same ASCII character: cutting the bytes
// at it cuts the decoded line at the same places.
int DelimiterByte(std::u16string_view delimiter) {
  if (delimiter.size() == 1 && delimiter[0] < kLowestSecondByte && delimiter[0] != u'\r' &&
      Cp932Passthrough::Get().single(static_cast<unsigned char>(delimiter[0]))) {
    return delimiter[0];
  }
  return -1;
}

// Room an event may take beyond what it needs, in the block that gathers a megabyte of events.
constexpr std::size_t kRoughRoom = 64 * 1024;

constexpr char kTrailer[] = "\r\n}\r\n\r\n\r\n";  // the event's end, then WriteTextLine's CR LF
constexpr std::size_t kTrailerSize = sizeof kTrailer - 1;

// The passes run on code page 932 bytes and find what they find in the text: "#" and digits are
// never in a two-byte character, and a field's bytes are its text encoded character by character
// (passed through or converted).
static_assert(PlaceholderCharactersBelow(kLowestSecondByte));

// The lowest k >= from, up to count, whose placeholder occurs in text; count + 1 if none. The
// passes in between find nothing, so skipping them changes nothing.
std::size_t NextPass(std::string_view text, std::size_t from, std::size_t count) {
  std::size_t best = count + 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsPlaceholderMarker(text[i])) continue;
    const auto k = static_cast<std::size_t>(PlaceholderAt(text, i));
    if (k >= from && k < best) best = k;
  }
  return best;
}

// The over-copy (over_copy.h): source and destination have kOverCopy bytes of room after them.
struct OverCopy {
  static void Move(char* to, const char* from) { std::memcpy(to, from, kOverCopy); }
};
#ifdef MOGURAPPA_VECTORS_256
// In one move: the compiler's own copy of 32 bytes is two of 16.
static_assert(kOverCopy == 32);
struct OverCopy256 {
  MOGURAPPA_TARGET_256 static void Move(char* to, const char* from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
  }
};
#endif

template <class Copy = OverCopy>
MOGURAPPA_ALWAYS_INLINE char* Put(char* to, const char* from, std::size_t size) {
  if (size <= kOverCopy) {
    Copy::Move(to, from);
  } else {
    std::memcpy(to, from, size);
  }
  return to + size;
}

#ifdef MOGURAPPA_VECTORS_256
// The bytes of a block of a line in UTF-8 that ScanUtf8 looks for, as masks of 64 bits.
struct Utf8BlockMasks {
  std::uint64_t delimiters = 0;
  std::uint64_t hashes = 0;
  std::uint64_t markers = 0;
};
constexpr std::size_t kUtf8Block = 64;
static_assert(EventAssembler::kLineSlack >= kUtf8Block);

struct Utf8Lanes256 {
  MOGURAPPA_TARGET_256 static Utf8BlockMasks Classify(const unsigned char* p, int delimiter) {
    Utf8BlockMasks masks;
    const __m256i d = _mm256_set1_epi8(static_cast<char>(delimiter));
    const __m256i h = _mm256_set1_epi8(static_cast<char>(kPlaceholderMarker));
    const __m256i m = _mm256_set1_epi8(kLostMarker);
    for (int k = 0; k < 2; ++k) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
      const int shift = 32 * k;
      masks.delimiters |= static_cast<std::uint64_t>(
                              static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, d))))
                          << shift;
      masks.hashes |= static_cast<std::uint64_t>(
                          static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, h))))
                      << shift;
      masks.markers |= static_cast<std::uint64_t>(
                           static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, m))))
                       << shift;
    }
    return masks;
  }
};

// The fields of a line in UTF-8 and their flags, 64 bytes at a time, as masks of the three bytes;
// the slack after the line is read too, and its bytes are masked off. Most blocks hold only
// delimiters, and no branch is taken per field. In the 256-bit code alone: the 128-bit code
// would count the fields without POPCNT, by a call for each block, and its scan of 16 bytes at a
// time takes fewer instructions than that.
MOGURAPPA_TARGET_256 void ScanUtf8In256(const unsigned char* bytes, std::size_t size, int delimiter,
                                        ScannedFields& fields) {
  // Room for the fields of one more block, and for the last one.
  constexpr std::size_t kRoom = kUtf8Block + 1;
  std::uint8_t open_flags = 0;  // of the field still open
  std::size_t begin = 0;
  std::size_t count = 0;
  if (fields.size() < kRoom) fields.resize(kRoom);
  for (std::size_t base = 0; base < size; base += kUtf8Block) {
    const Utf8BlockMasks masks = Utf8Lanes256::Classify(bytes + base, delimiter);
    const std::size_t left = size - base;
    const std::uint64_t valid =
        left >= kUtf8Block ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    // Without a delimiter, its vector holds the marker's byte.
    const std::uint64_t delimiters = masks.delimiters & (delimiter >= 0 ? valid : 0);
    const std::uint64_t hashes = masks.hashes & valid;
    const std::uint64_t markers = masks.markers & valid;

    if (fields.size() - count < kRoom) fields.resize(2 * fields.size());
    ScannedField* const first = fields.data() + count;
    // Eight fields at a time, whether the block has them or not, as the scan of code page 932
    // lines does: what is written past the last one is room, overwritten later or cut off.
    ScannedField* out = first;
    auto at = static_cast<std::uint32_t>(begin);
    for (std::uint64_t rest = delimiters; rest != 0; out += 8) {
      for (int j = 0; j < 8; ++j) {
        const auto stop =
            static_cast<std::uint32_t>(base + static_cast<unsigned>(std::countr_zero(rest)));
        out[j] = {at, stop, 0};
        at = stop + 1;
        rest &= rest - 1;
      }
    }
    out = first + std::popcount(delimiters);
    if (delimiters != 0) begin = base + static_cast<unsigned>(64 - std::countl_zero(delimiters));
    if (open_flags != 0 && out != first) {
      first->flags = open_flags;
      open_flags = 0;
    }
    // A "#" or a lost character is rare: each is put in its field afterwards, found by the
    // delimiters before it.
    for (std::uint64_t rest = hashes | markers; rest != 0; rest &= rest - 1) {
      const std::uint64_t bit = rest & (~rest + 1);
      const std::uint8_t flag = (hashes & bit) != 0 ? kHasHash : kNeedsConversion;
      ScannedField* const field = first + std::popcount(delimiters & (bit - 1));
      if (field < out) {
        field->flags |= flag;
      } else {
        open_flags |= flag;
      }
    }
    count = static_cast<std::size_t>(out - fields.data());
  }
  fields[count++] = {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(size),
                     open_flags};
  fields.resize(count);
}
#endif

}  // namespace

char* OutputBlock::Room(std::size_t n) {
  if (capacity_ - size_ < n) {
    const std::size_t capacity = std::max(size_ + n, 2 * capacity_);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

void OutputBlock::Append(std::string_view bytes) {
  char* p = Room(bytes.size());
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void OutputBlock::DropFront(std::size_t n) {
  std::memmove(data_.get(), data_.get() + n, size_ - n);
  size_ -= n;
}

EventAssembler::EventAssembler(std::u16string_view event_template, int count,
                               std::u16string_view delimiter, OutputEncoding encoding,
                               VectorWidth width)
    : event_template_(event_template),
      delimiter_(delimiter),
      compiled_(event_template, count, encoding),
      scanner_(DelimiterByte(delimiter), width) {
  work_.field_bytes.resize(static_cast<std::size_t>(count) + 1);
  work_.stretch_bytes.resize(compiled_.stretches().size());
  work_.decoded_fields.resize(static_cast<std::size_t>(count));
  for (int k = 1; k <= count; ++k) placeholders_.push_back(PlaceholderText<char>(k));
  cut_bytes_ = delimiter.empty() || DelimiterByte(delimiter) >= 0;
  // Every number a run reaches has four digits; the heading is ASCII.
  for (char16_t c : EventHeading(0)) heading_.push_back(static_cast<char>(c));
  heading_digits_ = heading_.find("0000");
  heading_ += "\r\n";
  work_.field_bytes.back() = {compiled_.literal_bytes(), 0, 0};
  for (int k = 0; k < count; ++k) {
    most_uses_ = std::max(most_uses_, static_cast<std::size_t>(compiled_.uses(k)));
    std::vector<std::uint32_t>& shared = shared_stretches_of_.emplace_back();
    for (const std::uint32_t r : compiled_.stretches_of(k)) {
      if (compiled_.stretches()[r].text != placeholders_[static_cast<std::size_t>(k)]) {
        shared.push_back(r);
      }
    }
  }
  for (const CompiledTemplate::Step& step : compiled_.steps()) {
    steps_.push_back(
        {step.offset, step.size, static_cast<std::uint32_t>(step.field * sizeof(Bytes))});
  }
  utf8_ = encoding == OutputEncoding::kUtf8;
#ifdef MOGURAPPA_VECTORS_256
  if (width == VectorWidth::k256) put_steps_ = PutStepsWide;
  wide_scan_ = width == VectorWidth::k256;
#else
  (void)width;
#endif
}

std::size_t EventAssembler::Scan(std::string_view line, ScannedFields& fields,
                                 bool plain_bytes) const {
  fields.clear();
  const bool literal =
      kLiteralPassesOnly || !cut_bytes_ || line.size() > std::numeric_limits<std::uint32_t>::max();
  // Fields past the placeholders are counted, not kept: a line of commas would cost six times its
  // size in fields (twelve bytes for every two) only to show a warning. The delimiter is a
  // character of its own, never part of a pair, so its bytes are the cuts.
  const int delimiter = DelimiterByte(delimiter_);
  if (delimiter >= 0 && (literal || line.size() > kCountedFirst)) {
    const std::size_t count = static_cast<std::size_t>(std::count(line.begin(), line.end(),
                                                                  static_cast<char>(delimiter))) +
                              1;
    if (literal || count != static_cast<std::size_t>(compiled_.count())) return count;
  }
  // A field's place in the line is kept in 32 bits: a longer line is cut only after decoding.
  if (literal) {
    std::u16string decoded;
    AppendDecodedCp932(line, decoded);
    if (delimiter_.empty()) return 1;
    std::size_t count = 1;
    for (std::size_t hit = decoded.find(delimiter_); hit != std::u16string::npos;
         hit = decoded.find(delimiter_, hit + delimiter_.size())) {
      ++count;
    }
    return count;
  }
  if (lines_in_utf8_ || plain_bytes) {
    ScanUtf8(line, fields);
  } else {
    scanner_.Scan(reinterpret_cast<const unsigned char*>(line.data()), line.size(), fields);
  }
  return fields.size();
}

void EventAssembler::ScanUtf8(std::string_view line, ScannedFields& fields) const {
  fields.clear();
  const int delimiter = DelimiterByte(delimiter_);
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
#ifdef MOGURAPPA_VECTORS_256
  if (wide_scan_) return ScanUtf8In256(bytes, size, delimiter, fields);
#endif
  std::uint8_t flags = 0;
  std::size_t begin = 0;
  const auto take = [&](std::size_t i) {
    const unsigned char b = bytes[i];
    if (static_cast<int>(b) == delimiter) {
      fields.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(i), flags});
      flags = 0;
      begin = i + 1;
    } else if (b == static_cast<unsigned char>(kPlaceholderMarker)) {
      flags |= kHasHash;
    } else if (b == static_cast<unsigned char>(kLostMarker)) {
      flags |= kNeedsConversion;
    }
  };
#ifdef MOGURAPPA_UTF8_SCAN_BLOCKS
  // Sixteen bytes at a time, most of which hold none of the three; the slack after the line is
  // read too, and its bytes are masked off.
  static_assert(kLineSlack >= 16);
  const __m128i d = _mm_set1_epi8(static_cast<char>(delimiter));
  const __m128i h = _mm_set1_epi8(static_cast<char>(kPlaceholderMarker));
  const __m128i m = _mm_set1_epi8(kLostMarker);
  for (std::size_t at = 0; at < size; at += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, d), _mm_cmpeq_epi8(b, h)),
                                     _mm_cmpeq_epi8(b, m));
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(any));
    if (size - at < 16) hits &= (1u << (size - at)) - 1;
    for (; hits != 0; hits &= hits - 1) take(at + static_cast<std::size_t>(std::countr_zero(hits)));
  }
#else
  for (std::size_t i = 0; i < size; ++i) take(i);
#endif
  fields.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(size), flags});
}

char* EventAssembler::PutHeading(char* p, int event_number) const {
  std::memcpy(p, heading_.data(), heading_.size());
  char* digits = p + heading_digits_;
  digits[0] = static_cast<char>('0' + event_number / 1000);
  digits[1] = static_cast<char>('0' + event_number / 100 % 10);
  digits[2] = static_cast<char>('0' + event_number / 10 % 10);
  digits[3] = static_cast<char>('0' + event_number % 10);
  return p + heading_.size();
}

// The steps of an event, in the order AppendEvent takes them; each keeps what it finds in the
// event's plan and in the scratch buffers.

MOGURAPPA_ALWAYS_INLINE bool EventAssembler::TakesLiteralPasses(int event_number,
                                                                std::size_t field_count) const {
  return kLiteralPassesOnly || !cut_bytes_ ||
         field_count != static_cast<std::size_t>(compiled_.count()) || event_number < 0 ||
         event_number > kMaxEventNumber || compiled_.has_split_surrogates() ||
         compiled_.holds_marker();
}

MOGURAPPA_ALWAYS_INLINE EventAssembler::EventPlan EventAssembler::TakeFields(
    std::string_view line, std::span<const ScannedField> fields) {
  // Only an event with a lost character somewhere in what makes it holds markers.
  EventPlan plan{0, compiled_.loses_characters(), 0};
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const ScannedField& field = fields[k];
    plan.flags |= field.flags;
    work_.field_bytes[k] = {line.data() + field.begin, 0, field.end - field.begin};
  }
  // A line in UTF-8 is what the event holds already, its markers included.
  if (LineInUtf8() && (plan.flags & kNeedsConversion)) {
    plan.marked = true;
    plan.flags &= static_cast<std::uint8_t>(~kNeedsConversion);
  }
  return plan;
}

MOGURAPPA_ALWAYS_INLINE std::size_t EventAssembler::ExactRoom(std::size_t field_count) const {
  std::size_t size = heading_.size() + compiled_.literal_size() + kTrailerSize;
  for (std::size_t k = 0; k < field_count; ++k) {
    size +=
        static_cast<std::size_t>(compiled_.uses(static_cast<int>(k))) * work_.field_bytes[k].size;
  }
  return size;
}

MOGURAPPA_ALWAYS_INLINE std::size_t EventAssembler::EventRoom(std::string_view line,
                                                              std::size_t field_count,
                                                              std::uint8_t flags) const {
  // Where that is little, as if every field were as long as the line and taken as often as the
  // most taken one; otherwise, and where fields change, exactly.
  if (!(flags & kNeedsConversion) && !utf8_ && line.size() <= kRoughRoom / most_uses_) {
    return heading_.size() + compiled_.literal_size() + kTrailerSize + most_uses_ * line.size();
  }
  return ExactRoom(field_count);
}

MOGURAPPA_ALWAYS_INLINE void EventAssembler::MarkTroubledStretches(
    std::span<const ScannedField> fields, std::uint8_t flags) {
  // What a field can change beyond its slots: the stretches of all of them where it holds a "#",
  // and those of its exposed ones where it is empty or all digits.
  std::vector<std::uint32_t>& troubled = work_.troubled_stretches;
  auto trouble = [&](const std::vector<std::uint32_t>& stretches) {
    troubled.insert(troubled.end(), stretches.begin(), stretches.end());
  };
  if (flags & kHasHash) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (!(fields[k].flags & kHasHash)) continue;
      // Where the field stands alone, the passes leave it as it is unless it holds the
      // placeholder of a later pass: a "#" of a field is mostly one like "No#5".
      const Bytes& field = work_.field_bytes[k];
      const bool later_pass =
          NextPass(std::string_view(field.data, field.size), k + 2, fields.size()) <= fields.size();
      trouble(later_pass ? compiled_.stretches_of(static_cast<int>(k)) : shared_stretches_of_[k]);
    }
  }
  for (const int k : compiled_.fields_exposed()) {
    const Bytes& field = work_.field_bytes[static_cast<std::size_t>(k)];
    if (AllDigits(field.data, field.size)) trouble(compiled_.exposed_stretches_of(k));
  }
}

MOGURAPPA_ALWAYS_INLINE void EventAssembler::ConvertFieldsToCp932(
    std::string_view line, std::span<const ScannedField> fields, EventPlan& plan) {
  std::string& converted = work_.converted;
  converted.clear();
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (!(fields[k].flags & kNeedsConversion)) continue;
    // Decoded on its own, the field is what decoding the line and cutting it gives, since the
    // cut falls between characters.
    Bytes& field = work_.field_bytes[k];
    const std::size_t offset = converted.size();
    work_.decoded_field.clear();
    AppendDecodedCp932(
        std::string_view(line.data() + fields[k].begin, fields[k].end - fields[k].begin),
        work_.decoded_field);
    if (AppendEncodedCp932(work_.decoded_field, converted, kLostMarker) > 0) plan.marked = true;
    const std::size_t uses = static_cast<std::size_t>(compiled_.uses(static_cast<int>(k)));
    plan.size -= uses * field.size;
    field.offset = static_cast<std::uint32_t>(offset);
    field.size = static_cast<std::uint32_t>(converted.size() - offset);
    plan.size += uses * field.size;
  }
  converted.append(kOverCopy, '\0');
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (fields[k].flags & kNeedsConversion) {
      work_.field_bytes[k].data = converted.data() + work_.field_bytes[k].offset;
    }
  }
}

MOGURAPPA_ALWAYS_INLINE void EventAssembler::ConvertFieldsToUtf8(
    std::string_view line, std::span<const ScannedField> fields, EventPlan& plan) {
  // The literals are UTF-8 already; each field is converted once. The passes find the same in
  // UTF-8: "#" and the digits are bytes of their own in both encodings.
  const bool whole_line = !(plan.flags & kNeedsConversion) && fields.size() > 1;
  // The fields still lie in the line as it was cut, delimiters between them.
  std::size_t room = kOverCopy + Cp932AsUtf8Room(fields.back().end - fields.front().begin);
  if (!whole_line) {
    room = kOverCopy;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      room += Cp932AsUtf8Room(work_.field_bytes[k].size);
    }
  }
  if (work_.utf8_fields_room < room) {
    work_.utf8_fields_room = 2 * room;
    work_.utf8_fields = std::make_unique_for_overwrite<char[]>(work_.utf8_fields_room);
  }
  char* p = work_.utf8_fields.get();
  std::size_t size = heading_.size() + compiled_.literal_size() + kTrailerSize;
  if (whole_line) {
    // Most lines: the whole line at once, then cut again at its delimiters, which are the same
    // single bytes in UTF-8 and never part of a longer character there either.
    const std::size_t n = Cp932AsUtf8(std::string_view(line.data() + fields.front().begin,
                                                       fields.back().end - fields.front().begin),
                                      p, static_cast<unsigned char>(kLostMarker));
    const char delimiter = static_cast<char>(delimiter_[0]);
    const char* at = p;
    const char* const end = p + n;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const char* stop = k + 1 < fields.size()
                             ? static_cast<const char*>(std::memchr(at, delimiter, end - at))
                             : end;
      work_.field_bytes[k] = {at, 0, static_cast<std::uint32_t>(stop - at)};
      size += static_cast<std::size_t>(compiled_.uses(static_cast<int>(k))) * (stop - at);
      at = stop + 1;
    }
    p += n;
  } else {
    for (std::size_t k = 0; k < fields.size(); ++k) {
      Bytes& field = work_.field_bytes[k];
      const std::size_t n = Cp932AsUtf8(std::string_view(field.data, field.size), p,
                                        static_cast<unsigned char>(kLostMarker));
      field = {p, 0, static_cast<std::uint32_t>(n)};
      p += n;
      size += static_cast<std::size_t>(compiled_.uses(static_cast<int>(k))) * n;
    }
  }
  std::memset(p, 0, kOverCopy);
  plan.size = size;
}

MOGURAPPA_ALWAYS_INLINE void EventAssembler::WriteEvent(int event_number, const EventPlan& plan,
                                                        OutputBlock& out) {
  char* const start = out.Room(plan.size + kOverCopy);
  char* p = PutHeading(start, event_number);
  const char* literals = compiled_.literal_bytes();
  const PutStep* steps = steps_.data();
  const Bytes* fields = work_.field_bytes.data();
  std::size_t i = 0;
  for (std::uint32_t r : work_.troubled_stretches) {
    const CompiledTemplate::Stretch& stretch = compiled_.stretches()[r];
    p = put_steps_(p, steps + i, steps + stretch.first, literals, fields);
    p = Put(p, literals + steps[stretch.first].offset, stretch.before);
    p = Put(p, work_.stretch_bytes[r].data, work_.stretch_bytes[r].size);
    i = stretch.end;
  }
  p = put_steps_(p, steps + i, steps + steps_.size(), literals, fields);
  std::memcpy(p, kTrailer, kTrailerSize);
  out.End(p + kTrailerSize);
  if (plan.marked) CountLost(start, p);
}

EventAssembler::Path EventAssembler::AppendEvent(int event_number, std::string_view line,
                                                 std::span<const ScannedField> fields,
                                                 OutputBlock& out) {
  lost_in_last_event_ = 0;
  if (TakesLiteralPasses(event_number, fields.size())) {
    return AppendByLiteralPasses(event_number, line, out);
  }
  EventPlan plan = TakeFields(line, fields);
  // In UTF-8 the room is counted once the fields are in it.
  if (!utf8_) plan.size = EventRoom(line, fields.size(), plan.flags);
  MarkTroubledStretches(fields, plan.flags);
  if (plan.flags & kNeedsConversion) {
    // The byte of the marker as a character of the line: the event is made without markers.
    if (!lines_with_markers_ && std::memchr(line.data(), kLostMarker, line.size()) != nullptr) {
      work_.troubled_stretches.clear();
      return AppendByLiteralPasses(event_number, line, out);
    }
    // A line's markers come as they are through the conversion, as the character of their byte.
    if (lines_with_markers_) plan.marked = true;
    ConvertFieldsToCp932(line, fields, plan);
  }
  if (LineInUtf8()) {
    plan.size = ExactRoom(fields.size());
  } else if (utf8_) {
    ConvertFieldsToUtf8(line, fields, plan);
  }
  const bool troubled = !work_.troubled_stretches.empty();
  if (troubled) {
    RunPassesOnTroubledStretches();
    plan.size += work_.passed.size();
  }
  WriteEvent(event_number, plan, out);
  work_.troubled_stretches.clear();
  return troubled ? Path::kStretchPasses : Path::kAssembled;
}

// The steps from `step` to `end`, every slot filled directly. Its own function with everything
// in arguments: the byte stores could otherwise alias members and force reloads.
template <class Copy, class Step, class Bytes>
MOGURAPPA_ALWAYS_INLINE char* PutStepsWith(char* p, const Step* step, const Step* end,
                                           const char* literals, const Bytes* fields) {
  const char* const field_table = reinterpret_cast<const char*>(fields);
  for (; step != end; ++step) {
    std::memcpy(p, literals + step->offset, kLiteralMove);  // no step has more literal bytes
    p += step->size;
    const Bytes& field = *reinterpret_cast<const Bytes*>(field_table + step->field_at);
    p = Put<Copy>(p, field.data, field.size);
  }
  return p;
}

char* EventAssembler::PutSteps(char* p, const PutStep* step, const PutStep* end,
                               const char* literals, const Bytes* fields) {
  return PutStepsWith<OverCopy>(p, step, end, literals, fields);
}

#ifdef MOGURAPPA_VECTORS_256
MOGURAPPA_TARGET_256 char* EventAssembler::PutStepsWide(char* p, const PutStep* step,
                                                        const PutStep* end, const char* literals,
                                                        const Bytes* fields) {
  return PutStepsWith<OverCopy256>(p, step, end, literals, fields);
}
#else
char* EventAssembler::PutStepsWide(char* p, const PutStep* step, const PutStep* end,
                                   const char* literals, const Bytes* fields) {
  return PutSteps(p, step, end, literals, fields);
}
#endif

void EventAssembler::RunPassesOnTroubledStretches() {
  std::vector<std::uint32_t>& troubled = work_.troubled_stretches;
  std::sort(troubled.begin(), troubled.end());
  troubled.erase(std::unique(troubled.begin(), troubled.end()), troubled.end());
  // The passes of ExpandEvent on each of them alone: no match reaches beyond a stretch.
  std::string& passed = work_.passed;
  std::string& text = work_.text;
  passed.clear();
  for (std::uint32_t r : troubled) {
    text = compiled_.stretches()[r].text;
    const std::size_t count = placeholders_.size();
    for (std::size_t k = NextPass(text, 1, count); k <= count; k = NextPass(text, k + 1, count)) {
      const Bytes& field = work_.field_bytes[k - 1];
      ReplaceAll<char>(text, placeholders_[k - 1], std::string_view(field.data, field.size),
                       work_.pass);
      std::swap(text, work_.pass);
    }
    const std::size_t offset = passed.size();
    passed += text;
    work_.stretch_bytes[r] = {nullptr, static_cast<std::uint32_t>(offset),
                              static_cast<std::uint32_t>(passed.size() - offset)};
  }
  passed.append(kOverCopy, '\0');
  for (std::uint32_t r : troubled) {
    work_.stretch_bytes[r].data = passed.data() + work_.stretch_bytes[r].offset;
  }
}

EventAssembler::Path EventAssembler::AppendByLiteralPasses(int event_number, std::string_view line,
                                                           OutputBlock& out) {
  std::u16string text;
  if (lines_in_utf8_ && utf8_) {
    // Each marker is a maximal subpart of its own: U+FFFD, which is lost again.
    text = Utf8ToUtf16(line);
    return AppendEventOfText(event_number, text, out);
  }
  AppendDecodedCp932(line, text);
  // A marker decodes to the character of its byte; it stands for a character that is lost.
  if (lines_with_markers_) std::replace(text.begin(), text.end(), kLostMarkerCharacter, u'\uFFFD');
  return AppendEventOfText(event_number, text, out);
}

EventAssembler::Path EventAssembler::AppendEventOfText(int event_number, std::u16string_view line,
                                                       OutputBlock& out) {
  SplitFields(line, delimiter_, work_.decoded_fields);
  if (work_.decoded_fields.size() != static_cast<std::size_t>(compiled_.count())) {
    throw std::logic_error("EventAssembler: the line does not have one field per placeholder");
  }
  // Without markers: the conversion itself counts what it writes as "?".
  std::string bytes;
  const std::size_t lost = AppendEncodedCp932(
      ExpandEvent(event_template_, event_number, work_.decoded_fields, compiled_.count()), bytes);
  bytes += "\r\n";
  if (utf8_) {
    std::string utf8(Cp932AsUtf8Room(bytes.size()), '\0');
    utf8.resize(Cp932AsUtf8(bytes, utf8.data()));
    bytes = std::move(utf8);
  }
  lost_in_last_event_ = lost;
  lost_in_all_events_ += lost;
  out.Append(bytes);
  return Path::kLiteralPasses;
}

void EventAssembler::CountLost(char* begin, char* end) {
  std::size_t lost = 0;
  for (char* p = begin; (p = static_cast<char*>(std::memchr(p, kLostMarker, end - p))) != nullptr;
       ++p) {
    *p = '?';
    ++lost;
  }
  lost_in_last_event_ = lost;
  lost_in_all_events_ += lost;
}

}  // namespace mogurappa
