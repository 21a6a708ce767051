#include "event_assembler.h"

#include <cstring>
#include <stdexcept>

#include "generation/cp932_passthrough.h"
#include "generation/placeholders.h"
#include "platform/cp932.h"

namespace mogurappa {
namespace {

constexpr std::uint8_t kHasHash = kFieldHasHash;
constexpr std::uint8_t kNotDigits = kFieldNotDigits;
constexpr std::uint8_t kNeedsConversion = kFieldNeedsConversion;

// Below 0x40 no byte is ever the second byte of a character, and each of these decodes to the
// same ASCII character, so cutting the bytes cuts the decoded line at the same places.
int DelimiterByte(std::u16string_view delimiter) {
  if (delimiter.size() == 1 && delimiter[0] < 0x40 && delimiter[0] != u'\r' &&
      Cp932Passthrough::Get().single(static_cast<unsigned char>(delimiter[0]))) {
    return delimiter[0];
  }
  return -1;
}

constexpr char kHeading[] = "CE_0000 { \r\n";
constexpr std::size_t kHeadingSize = sizeof kHeading - 1;
constexpr char kTrailer[] = "\r\n}\r\n\r\n\r\n";  // the event's end, then WriteTextLine's CR LF
constexpr std::size_t kTrailerSize = sizeof kTrailer - 1;
constexpr std::size_t kSlack = CompiledTemplate::kCopySlack;

bool HasSurrogate(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0xD800 && c <= 0xDFFF) return true;
  }
  return false;
}

// The lowest k >= from, up to count, whose placeholder occurs in text; count + 1 if none. The
// passes in between find nothing, so skipping them changes nothing.
std::size_t NextPass(std::u16string_view text, std::size_t from, std::size_t count) {
  std::size_t best = count + 1;
  for (std::size_t i = text.find(u'#'); i != std::u16string_view::npos;
       i = text.find(u'#', i + 1)) {
    std::size_t value = 0;
    std::size_t j = i + 1;
    while (j < text.size() && j - i <= 2 && text[j] >= u'0' && text[j] <= u'9') {
      value = value * 10 + (text[j] - u'0');
      ++j;
    }
    // "#", one or two digits without a leading zero, "#".
    if (j == i + 1 || j >= text.size() || text[j] != u'#' || text[i + 1] == u'0') continue;
    if (value >= from && value < best) best = value;
  }
  return best;
}

// ASCII is the same in code page 932, as the learnt table confirms; the rest goes through the
// platform's conversion.
void AppendEncoded(std::u16string_view text, std::string& out) {
  const Cp932Passthrough& passthrough = Cp932Passthrough::Get();
  for (char16_t c : text) {
    if (c >= 0x80 || !passthrough.single(static_cast<unsigned char>(c))) {
      AppendEncodedCp932(text, out);
      return;
    }
  }
  out.append(text.begin(), text.end());
}

// Most pieces are a few bytes long: one fixed-size copy beats a call that looks at the size.
// Source and destination have kSlack bytes of room after them.
char* Put(char* to, const char* from, std::size_t size) {
  if (size <= kSlack) {
    std::memcpy(to, from, kSlack);
  } else {
    std::memcpy(to, from, size);
  }
  return to + size;
}

char* PutHeading(char* p, int event_number) {
  std::memcpy(p, kHeading, kHeadingSize);
  p[3] = static_cast<char>('0' + event_number / 1000);
  p[4] = static_cast<char>('0' + event_number / 100 % 10);
  p[5] = static_cast<char>('0' + event_number / 10 % 10);
  p[6] = static_cast<char>('0' + event_number % 10);
  return p + kHeadingSize;
}

}  // namespace

EventAssembler::EventAssembler(std::u16string_view event_template, int count,
                               std::u16string_view delimiter)
    : event_template_(event_template),
      delimiter_(delimiter),
      compiled_(event_template, count),
      scanner_(DelimiterByte(delimiter)),
      field_out_(static_cast<std::size_t>(count)),
      decoded_fields_(static_cast<std::size_t>(count)),
      decoded_(static_cast<std::size_t>(count)),
      run_dirty_(compiled_.runs().size()),
      run_out_(compiled_.runs().size()) {
  for (int k = 1; k <= count; ++k) placeholders_.push_back(Placeholder(k));
  cut_bytes_ = delimiter.empty() || DelimiterByte(delimiter) >= 0;
}

std::size_t EventAssembler::Split(std::string_view line) {
  fields_.clear();
  if (!cut_bytes_) {
    scratch_.clear();
    AppendDecodedCp932(line, scratch_);
    SplitFields(scratch_, delimiter_, decoded_fields_);
    return decoded_fields_.size();
  }
  line_size_ = line.size();
  line_.resize(line.size() + FieldScanner::kSlack);
  std::memcpy(line_.data(), line.data(), line.size());
  std::memset(line_.data() + line.size(), 0, FieldScanner::kSlack);
  scanner_.Scan(reinterpret_cast<const unsigned char*>(line_.data()), line.size(), fields_);
  return fields_.size();
}

EventAssembler::Path EventAssembler::AppendEventLine(int event_number, std::string& out) {
  if (!cut_bytes_ || fields_.size() != static_cast<std::size_t>(count()) || event_number < 0 ||
      event_number > kMaxEventNumber) {
    return AppendByLiteralPasses(event_number, out);
  }
  bool all_hold = true;
  bool any_conversion = false;
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const ScannedField& field = fields_[k];
    const int index = static_cast<int>(k);
    if ((field.flags & kHasHash) ||
        (!(field.flags & kNotDigits) && compiled_.may_join_neighbours(index))) {
      all_hold = all_hold && compiled_.uses(index) == 0;
    }
    any_conversion = any_conversion || (field.flags & kNeedsConversion);
    field_out_[k] = {line_.data() + field.begin, 0, field.end - field.begin};
  }
  if (any_conversion) {
    converted_.clear();
    for (std::size_t k = 0; k < fields_.size(); ++k) {
      if (!(fields_[k].flags & kNeedsConversion)) continue;
      // Decoded on its own, the field is what decoding the line and cutting it gives, since the
      // cut falls between characters. The text has no surrogates, so it joins no neighbour.
      const std::u16string& decoded = DecodedField(k);
      if (HasSurrogate(decoded)) return AppendByLiteralPasses(event_number, out);
      const std::size_t offset = converted_.size();
      AppendEncodedCp932(decoded, converted_);
      // Only the offset for now: converted_ may still move.
      field_out_[k].offset = static_cast<std::uint32_t>(offset);
      field_out_[k].size = static_cast<std::uint32_t>(converted_.size() - offset);
    }
    converted_.append(kSlack, '\0');
    for (std::size_t k = 0; k < fields_.size(); ++k) {
      if (fields_[k].flags & kNeedsConversion) {
        field_out_[k].data = converted_.data() + field_out_[k].offset;
      }
    }
  }
  if (all_hold) {
    AppendAssembled(event_number, out);
  } else {
    AppendWithRunPasses(event_number, out);
  }
  for (std::size_t k = 0; k < decoded_.size(); ++k) decoded_[k] = 0;
  return all_hold ? Path::kAssembled : Path::kRunPasses;
}

const std::u16string& EventAssembler::DecodedField(std::size_t k) {
  if (!decoded_[k]) {
    const std::string_view bytes(line_.data() + fields_[k].begin,
                                 fields_[k].end - fields_[k].begin);
    std::u16string& text = decoded_fields_[k];
    text.clear();
    bool ascii = !(fields_[k].flags & kNeedsConversion);
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
      // Bytes that pass through unchanged and are all ASCII decode to themselves.
      text.assign(bytes.begin(), bytes.end());
    } else {
      AppendDecodedCp932(bytes, text);
    }
    decoded_[k] = 1;
  }
  return decoded_fields_[k];
}

std::size_t EventAssembler::AssembledSize() const {
  std::size_t total = kHeadingSize + compiled_.literal_size() + kTrailerSize;
  for (std::size_t k = 0; k < field_out_.size(); ++k) {
    total += static_cast<std::size_t>(compiled_.uses(static_cast<int>(k))) * field_out_[k].size;
  }
  return total;
}

// A high surrogate at the end of one literal and a low one at the start of the next, with only
// empty fields between, are one character of the event text: one "?" instead of the two that
// the literals were encoded with.
char* EventAssembler::PutPiece(char* p, const CompiledTemplate::Piece& piece, const char* literals,
                               bool& high_before) const {
  if (piece.field < 0) {
    const bool joins = high_before && piece.starts_with_low_surrogate;
    p = Put(p, literals + piece.offset + joins, piece.size - joins);
    high_before = piece.ends_with_high_surrogate;
    return p;
  }
  const Output& field = field_out_[static_cast<std::size_t>(piece.field)];
  if (field.size == 0) return p;
  high_before = false;
  return Put(p, field.data, field.size);
}

void EventAssembler::AppendAssembled(int event_number, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + AssembledSize() + kSlack);
  char* p = PutHeading(out.data() + start, event_number);

  const char* literals = compiled_.literal_bytes();
  if (!compiled_.has_split_surrogates()) {
    // Locals, not members: the byte stores could otherwise alias them and force reloads.
    const CompiledTemplate::Step* steps = compiled_.steps().data();
    const Output* fields = field_out_.data();
    const std::size_t slots = compiled_.steps().size() - 1;
    for (std::size_t i = 0; i < slots; ++i) {
      p = Put(p, literals + steps[i].offset, steps[i].size);
      const Output& field = fields[static_cast<std::size_t>(steps[i].field)];
      p = Put(p, field.data, field.size);
    }
    p = Put(p, literals + steps[slots].offset, steps[slots].size);
  } else {
    bool high_before = false;
    for (const CompiledTemplate::Piece& piece : compiled_.pieces()) {
      p = PutPiece(p, piece, literals, high_before);
    }
  }
  std::memcpy(p, kTrailer, kTrailerSize);
  p += kTrailerSize;
  out.resize(static_cast<std::size_t>(p - out.data()));
}

void EventAssembler::AppendWithRunPasses(int event_number, std::string& out) {
  // The runs that the passes must see: those with a slot that does not hold for its field.
  dirty_runs_.clear();
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const std::uint8_t flags = fields_[k].flags;
    const int field = static_cast<int>(k);
    const std::vector<std::uint32_t>* runs = nullptr;
    if (flags & kHasHash) {
      runs = &compiled_.runs_of(field);
    } else if (!(flags & kNotDigits)) {
      runs = &compiled_.exposed_runs_of(field);
    }
    if (runs == nullptr) continue;
    for (std::uint32_t r : *runs) {
      if (run_dirty_[r]) continue;
      run_dirty_[r] = 1;
      dirty_runs_.push_back(r);
    }
  }
  // The passes of ExpandEvent on each of them alone: no match reaches beyond a run.
  run_bytes_.clear();
  for (std::uint32_t r : dirty_runs_) {
    std::u16string text = compiled_.runs()[r].text;
    const std::size_t count = placeholders_.size();
    for (std::size_t k = NextPass(text, 1, count); k <= count; k = NextPass(text, k + 1, count)) {
      text = ReplaceAll(text, placeholders_[k - 1], DecodedField(k - 1));
    }
    const std::size_t offset = run_bytes_.size();
    AppendEncoded(text, run_bytes_);
    run_out_[r] = {nullptr, static_cast<std::uint32_t>(offset),
                   static_cast<std::uint32_t>(run_bytes_.size() - offset)};
  }
  run_bytes_.append(kSlack, '\0');

  // At most: every literal and slot as in AppendAssembled, and the runs' new text besides.
  const std::size_t start = out.size();
  out.resize(start + AssembledSize() + run_bytes_.size() + kSlack);
  char* p = PutHeading(out.data() + start, event_number);
  const char* literals = compiled_.literal_bytes();
  const std::vector<CompiledTemplate::Piece>& pieces = compiled_.run_pieces();
  // As in AppendAssembled: the halves of a surrogate pair may meet across empty output.
  bool high_before = false;
  for (std::size_t i = 0; i < pieces.size();) {
    const CompiledTemplate::Piece& piece = pieces[i];
    if (piece.run >= 0 && run_dirty_[static_cast<std::size_t>(piece.run)]) {
      const std::size_t r = static_cast<std::size_t>(piece.run);
      const CompiledTemplate::Run& run = compiled_.runs()[r];
      if (run_out_[r].size > 0) {
        p = Put(p, run_bytes_.data() + run_out_[r].offset, run_out_[r].size);
        high_before = false;
      }
      i = run.first_piece + run.pieces;
      continue;
    }
    ++i;
    p = PutPiece(p, piece, literals, high_before);
  }
  std::memcpy(p, kTrailer, kTrailerSize);
  p += kTrailerSize;
  out.resize(static_cast<std::size_t>(p - out.data()));
  for (std::uint32_t r : dirty_runs_) run_dirty_[r] = 0;
}

EventAssembler::Path EventAssembler::AppendByLiteralPasses(int event_number, std::string& out) {
  if (cut_bytes_) {
    scratch_.clear();
    AppendDecodedCp932(std::string_view(line_.data(), line_size_), scratch_);
    SplitFields(scratch_, delimiter_, decoded_fields_);
  }
  if (decoded_fields_.size() != static_cast<std::size_t>(count())) {
    throw std::logic_error("EventAssembler: the line does not have one field per placeholder");
  }
  AppendEncodedCp932(ExpandEvent(event_template_, event_number, decoded_fields_, count()), out);
  out += "\r\n";
  for (std::size_t k = 0; k < decoded_.size(); ++k) decoded_[k] = 0;
  return Path::kLiteralPasses;
}

}  // namespace mogurappa
