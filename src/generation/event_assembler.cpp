#include "event_assembler.h"

#include <cstring>
#include <stdexcept>

#include "generation/cp932_passthrough.h"
#include "generation/generation_run.h"
#include "generation/placeholders.h"
#include "platform/cp932.h"

namespace mogurappa {
namespace {

enum : std::uint8_t {
  kHasHash = 1,          // a "#" is in the field: it may take part in a later match
  kNotDigits = 2,        // some character is not an ASCII digit (an empty field has none)
  kNeedsConversion = 4,  // some bytes do not come back unchanged from decoding and encoding
};

constexpr char kTrailer[] = "\r\n}\r\n\r\n\r\n";  // the event's end, then WriteTextLine's CR LF
constexpr std::size_t kTrailerSize = sizeof kTrailer - 1;
constexpr std::size_t kHeadingSize = 12;  // "CE_0000 { " CR LF

bool HasSurrogate(std::u16string_view text) {
  for (char16_t c : text) {
    if (c >= 0xD800 && c <= 0xDFFF) return true;
  }
  return false;
}

}  // namespace

EventAssembler::EventAssembler(std::u16string_view event_template, int count,
                               std::u16string_view delimiter)
    : event_template_(event_template),
      delimiter_(delimiter),
      compiled_(event_template, count),
      field_data_(static_cast<std::size_t>(count)),
      field_offset_(static_cast<std::size_t>(count)),
      field_size_(static_cast<std::size_t>(count)) {
  // Below 0x40 no byte is ever the second byte of a character, and each of these decodes to the
  // same ASCII character, so cutting the bytes cuts the decoded line at the same places.
  if (delimiter.empty()) {
    cut_bytes_ = true;
  } else if (delimiter.size() == 1 && delimiter[0] < 0x40 && delimiter[0] != u'\r' &&
             Cp932Passthrough::Get().single(static_cast<unsigned char>(delimiter[0]))) {
    cut_bytes_ = true;
    delimiter_byte_ = delimiter[0];
  }
}

std::size_t EventAssembler::Split(std::string_view line) {
  line_ = line;
  fields_.clear();
  if (!cut_bytes_) {
    decoded_.clear();
    AppendDecodedCp932(line, decoded_);
    SplitFields(decoded_, delimiter_, decoded_fields_);
    return decoded_fields_.size();
  }
  const Cp932Passthrough& passthrough = Cp932Passthrough::Get();
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
  std::uint8_t flags = 0;
  std::size_t begin = 0;
  std::size_t i = 0;
  while (i < size) {
    const unsigned char b = bytes[i];
    if (b < 0x80) {
      if (b == delimiter_byte_) {
        fields_.push_back(
            {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(i), flags});
        flags = 0;
        begin = ++i;
        continue;
      }
      if (b == '#') flags |= kHasHash;
      if (b < '0' || b > '9') flags |= kNotDigits;
      if (!passthrough.single(b)) flags |= kNeedsConversion;
      ++i;
      continue;
    }
    flags |= kNotDigits;
    if (passthrough.single(b)) {
      ++i;
    } else if (i + 1 < size && passthrough.pair(b, bytes[i + 1])) {
      // A second byte is never below 0x40, so it is never the delimiter.
      i += 2;
    } else {
      flags |= kNeedsConversion;
      ++i;
    }
  }
  fields_.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(size), flags});
  return fields_.size();
}

EventAssembler::Path EventAssembler::AppendEventLine(int event_number, std::string& out) {
  if (!cut_bytes_ || fields_.size() != static_cast<std::size_t>(count()) || event_number < 0 ||
      event_number > 9999) {
    return AppendByLiteralPasses(event_number, out);
  }
  converted_.clear();
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const Field& field = fields_[k];
    if (field.flags & kHasHash) return AppendByLiteralPasses(event_number, out);
    if (!(field.flags & kNotDigits) && compiled_.may_join_neighbours(static_cast<int>(k))) {
      return AppendByLiteralPasses(event_number, out);
    }
  }
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const Field& field = fields_[k];
    if (!(field.flags & kNeedsConversion)) continue;
    // Decoded on its own, the field is what decoding the line and cutting it gives, since the
    // cut falls between characters. The text has no surrogates, so it joins no neighbour.
    decoded_.clear();
    AppendDecodedCp932(line_.substr(field.begin, field.end - field.begin), decoded_);
    if (HasSurrogate(decoded_)) return AppendByLiteralPasses(event_number, out);
    const std::size_t offset = converted_.size();
    AppendEncodedCp932(decoded_, converted_);
    // Only the offset for now: converted_ may still move.
    field_offset_[k] = static_cast<std::uint32_t>(offset);
    field_size_[k] = static_cast<std::uint32_t>(converted_.size() - offset);
  }
  for (std::size_t k = 0; k < fields_.size(); ++k) {
    const Field& field = fields_[k];
    if (field.flags & kNeedsConversion) {
      field_data_[k] = converted_.data() + field_offset_[k];
    } else {
      field_data_[k] = line_.data() + field.begin;
      field_size_[k] = field.end - field.begin;
    }
  }
  AppendAssembled(event_number, out);
  return Path::kAssembled;
}

void EventAssembler::AppendAssembled(int event_number, std::string& out) {
  std::size_t total = kHeadingSize + compiled_.literal_bytes().size() + kTrailerSize;
  for (std::size_t k = 0; k < field_size_.size(); ++k) {
    total += static_cast<std::size_t>(compiled_.uses(static_cast<int>(k))) * field_size_[k];
  }
  const std::size_t start = out.size();
  out.resize(start + total);
  char* p = out.data() + start;
  std::memcpy(p, "CE_0000 { \r\n", kHeadingSize);
  p[3] = static_cast<char>('0' + event_number / 1000);
  p[4] = static_cast<char>('0' + event_number / 100 % 10);
  p[5] = static_cast<char>('0' + event_number / 10 % 10);
  p[6] = static_cast<char>('0' + event_number % 10);
  p += kHeadingSize;

  const char* literals = compiled_.literal_bytes().data();
  if (!compiled_.has_split_surrogates()) {
    for (const CompiledTemplate::Piece& piece : compiled_.pieces()) {
      if (piece.field < 0) {
        std::memcpy(p, literals + piece.offset, piece.size);
        p += piece.size;
      } else {
        const std::size_t k = static_cast<std::size_t>(piece.field);
        std::memcpy(p, field_data_[k], field_size_[k]);
        p += field_size_[k];
      }
    }
  } else {
    // A high surrogate at the end of one literal and a low one at the start of the next, with
    // only empty fields between, are one character of the event text: one "?" instead of the
    // two that the literals were encoded with.
    bool high_before = false;
    for (const CompiledTemplate::Piece& piece : compiled_.pieces()) {
      if (piece.field < 0) {
        const char* data = literals + piece.offset;
        std::size_t size = piece.size;
        if (high_before && piece.starts_with_low_surrogate) ++data, --size;
        std::memcpy(p, data, size);
        p += size;
        high_before = piece.ends_with_high_surrogate;
      } else {
        const std::size_t k = static_cast<std::size_t>(piece.field);
        if (field_size_[k] == 0) continue;
        std::memcpy(p, field_data_[k], field_size_[k]);
        p += field_size_[k];
        high_before = false;
      }
    }
  }
  std::memcpy(p, kTrailer, kTrailerSize);
  p += kTrailerSize;
  out.resize(static_cast<std::size_t>(p - out.data()));
}

EventAssembler::Path EventAssembler::AppendByLiteralPasses(int event_number, std::string& out) {
  if (cut_bytes_) {
    decoded_.clear();
    AppendDecodedCp932(line_, decoded_);
    SplitFields(decoded_, delimiter_, decoded_fields_);
  }
  if (decoded_fields_.size() != static_cast<std::size_t>(count())) {
    throw std::logic_error("EventAssembler: the line does not have one field per placeholder");
  }
  AppendEncodedCp932(ExpandEvent(event_template_, event_number, decoded_fields_, count()), out);
  out += "\r\n";
  return Path::kLiteralPasses;
}

}  // namespace mogurappa
