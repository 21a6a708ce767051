// SPDX-License-Identifier: MIT
#include "text_file.h"

#include <algorithm>
#include <cstring>

#include "cp932.h"
#include "platform/unicode.h"

namespace mogurappa {
bool TextReader::Open(const std::filesystem::path& path) {
  pos_ = end_ = 0;
  block_offset_ = watched_ = 0;
  eof_ = failed_ = lines_checked_ = false;
  format_ = TextFormat();
  watch_ = TextFormatWatch();
  utf16_.reset();
  // Filled by the reads, not first: only the slack after what a read gives is zeroed, so that
  // every byte the scan looks at past a line's end is one that was written.
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlockSize + kLineSlack);
  if (file_.Open(path)) return true;
  failed_ = true;
  return false;
}

std::ptrdiff_t TextReader::ReadUtf16() {
  // As much as fills the block at most, even so that pieces end between code units.
  constexpr std::size_t kRawSize = (kBlockSize / 3 - 2) * 2;
  static_assert(Utf16BytesToUtf8::Room(kRawSize) <= kBlockSize);
  if (!raw_) raw_ = std::make_unique_for_overwrite<char[]>(kRawSize);
  for (;;) {
    const std::ptrdiff_t n = file_.Read(raw_.get(), kRawSize);
    if (n < 0) return n;
    if (n == 0) return static_cast<std::ptrdiff_t>(utf16_->Finish(block_.get()));
    const std::size_t written = utf16_->Convert(reinterpret_cast<const unsigned char*>(raw_.get()),
                                                static_cast<std::size_t>(n), block_.get());
    // A piece of one byte, or a high surrogate alone, gives nothing yet.
    if (written > 0) return static_cast<std::ptrdiff_t>(written);
  }
}

bool TextReader::Fill() {
  if (eof_ || failed_) return false;
  block_offset_ += end_;
  const std::ptrdiff_t n = utf16_ ? ReadUtf16() : file_.Read(block_.get(), kBlockSize);
  pos_ = 0;
  end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  cr_at_ = lf_at_ = kUnknown;
  std::memset(block_.get() + end_, 0, kLineSlack);
  if (n < 0) failed_ = true;
  if (n <= 0) eof_ = true;
  // After a rewind the bytes come again; the watch has seen them.
  const std::uint64_t block_end = block_offset_ + end_;
  if (block_end > watched_) {
    const std::size_t seen = static_cast<std::size_t>(watched_ - block_offset_);
    if (!lines_checked_) watch_.Feed(std::string_view(block_.get() + seen, end_ - seen));
    watched_ = block_end;
  }
  if (n == 0 && block_offset_ == watched_) watch_.Finish();
  return n > 0;
}

bool TextReader::AtEnd() { return pos_ == end_ && !Fill(); }

bool TextReader::Rewind() {
  if (failed_) return false;
  if (!file_.Rewind()) {
    failed_ = true;
    return false;
  }
  pos_ = end_ = 0;
  block_offset_ = 0;
  eof_ = false;
  lines_checked_ = false;
  utf16_.reset();
  return true;
}

bool TextReader::WatchToEnd() {
  while (Fill()) {
  }
  pos_ = end_;
  return !failed_;
}

bool TextReader::ReadFormat(TextFormat& format) {
  if (!WatchToEnd() || !Rewind()) return false;
  const std::optional<TextFormat::Encoding> mark = SkipMark();
  format = watch_.Format(mark);
  format_ = format;
  return !failed_;
}

std::optional<TextFormat::Encoding> TextReader::SkipMark() {
  if (AtEnd() || pos_ != 0 || block_offset_ != 0) return std::nullopt;
  const std::optional<TextFormat::Encoding> mark =
      MarkAtStart(std::string_view(block_.get(), end_));
  if (!mark) return std::nullopt;
  if (*mark == TextFormat::Encoding::kUtf8) {
    pos_ = kUtf8Mark.size();
    return mark;
  }
  // From just after the mark, converted as it is read; the watch starts again on what it now
  // sees, UTF-8, which says nothing of a file whose mark decides its format anyway.
  char skipped[2];
  if (!file_.Rewind() || file_.Read(skipped, sizeof skipped) != sizeof skipped) {
    failed_ = true;
    return std::nullopt;
  }
  utf16_.emplace(*mark == TextFormat::Encoding::kUtf16Be);
  pos_ = end_ = 0;
  block_offset_ = watched_ = 0;
  eof_ = false;
  watch_ = TextFormatWatch();
  return mark;
}

const char* TextReader::FindLineBreak(const char* begin, const char* stop) {
  const std::size_t from = static_cast<std::size_t>(begin - block_.get());
  const std::size_t size = static_cast<std::size_t>(stop - begin);
  const auto at = [&](char c) {
    const void* found = std::memchr(begin, c, size);
    return found == nullptr
               ? end_
               : static_cast<std::size_t>(static_cast<const char*>(found) - block_.get());
  };
  if (cr_at_ == kUnknown || cr_at_ < from) cr_at_ = at('\r');
  if (lf_at_ == kUnknown || lf_at_ < from) lf_at_ = at('\n');
  const std::size_t first = std::min(cr_at_, lf_at_);
  return first == end_ ? nullptr : block_.get() + first;
}

bool TextReader::ReadLineBytes(std::string& line) {
  line.clear();
  if (AtEnd()) return false;
  for (;;) {
    const char* begin = block_.get() + pos_;
    const char* stop = block_.get() + end_;
    const char* found = FindLineBreak(begin, stop);
    if (found == nullptr) {
      line.append(begin, stop);
      pos_ = end_;
      if (!Fill()) return !failed_;
      continue;
    }
    line.append(begin, found);
    pos_ = static_cast<std::size_t>(found - block_.get()) + 1;
    if (*found == '\n') return true;
    // The LF of a CR LF may be the first byte of the next block.
    if (pos_ == end_ && !Fill()) return !failed_;
    if (block_[pos_] == '\n') ++pos_;
    return true;
  }
}

bool TextReader::ReadLineInPlace(std::string_view& line) {
  if (AtEnd()) return false;
  const char* begin = block_.get() + pos_;
  const char* stop = block_.get() + end_;
  const char* found = FindLineBreak(begin, stop);
  // A CR that is the block's last byte may have its LF in the next block.
  if (found != nullptr && (*found == '\n' || found + 1 < stop)) {
    line = std::string_view(begin, static_cast<std::size_t>(found - begin));
    pos_ = static_cast<std::size_t>(found - block_.get()) + 1;
    if (*found == '\r' && block_[pos_] == '\n') ++pos_;
    return true;
  }
  if (!ReadLineBytes(carry_)) return false;
  const std::size_t size = carry_.size();
  carry_.append(kLineSlack, '\0');
  line = std::string_view(carry_.data(), size);
  return true;
}

bool TextReader::ReadLine(std::u16string& line) {
  line.clear();
  if (!ReadLineBytes(scratch_)) return false;
  // No encoding the lines are handed on in uses CR or LF as part of a longer character, so
  // cutting lines before decoding gives the same lines as decoding first.
  AppendDecodedText(scratch_, format_.encoding, line);
  return true;
}

FileReplacement::FileReplacement(std::filesystem::path target) : target_(std::move(target)) {}

FileReplacement::~FileReplacement() { Abandon(); }

bool FileReplacement::Fail(const std::u16string& error) {
  if (!failed_) error_ = error;
  failed_ = true;
  Abandon();
  return false;
}

bool FileReplacement::Begin() {
  if (!file_.AimAt(target_)) return Fail(file_.error());
  target_ = file_.target();
  if (!file_.Open()) return Fail(file_.error());
  open_ = true;
  buffer_.reserve(kBufferSize);
  return true;
}

bool FileReplacement::Flush() {
  if (buffer_.empty()) return true;
  if (!file_.Write(buffer_.data(), buffer_.size())) return Fail(file_.error());
  buffer_.clear();
  return true;
}

bool FileReplacement::Write(std::string_view bytes) {
  if (failed_ || !open_) return false;
  // Bytes gathered by the caller already go straight to the file: copied into the buffer, they
  // would only touch memory the process has not used yet.
  static_assert(kGatheredSize <= kBufferSize, "what cannot be buffered counts as gathered");
  const bool gathered = bytes.size() >= kGatheredSize;
  if (buffer_.size() + bytes.size() > kBufferSize || gathered) {
    if (!Flush()) return false;
    if (gathered) {
      if (!file_.Write(bytes.data(), bytes.size())) return Fail(file_.error());
      return true;
    }
  }
  buffer_.append(bytes);
  return true;
}

bool FileReplacement::WriteTextLine(std::u16string_view text) {
  if (failed_ || !open_) return false;
  // Encode straight into the buffer: most lines are far smaller than it.
  if (buffer_.size() + text.size() * 2 + 2 > kBufferSize && !Flush()) return false;
  if (text.size() * 2 + 2 > kBufferSize) {
    std::string bytes = EncodeCp932(text);
    bytes += "\r\n";
    return Write(bytes);
  }
  AppendEncodedCp932(text, buffer_);
  buffer_ += "\r\n";
  return true;
}

bool FileReplacement::Commit(Durability durability) {
  if (failed_ || !open_) return false;
  if (!Flush()) return false;
  if (!file_.Commit(durability == Durability::kSyncFirst)) return Fail(file_.error());
  open_ = false;
  return true;
}

void FileReplacement::Abandon() {
  if (!open_) return;
  file_.Abandon();
  open_ = false;
  buffer_.clear();
}

}  // namespace mogurappa
