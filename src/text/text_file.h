// SPDX-License-Identifier: MIT

// Text files as the program reads and writes them: code page 932, UTF-8 or UTF-16 read, lines
// ended by CR LF written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_io.h"
#include "platform/unicode.h"
#include "text_format.h"

namespace mogurappa {

// Reads a text file line by line, in large blocks. A line ends at CR LF, at a lone CR or at a
// lone LF, whoever wrote the file and however its lines were added to. A last line without an
// ending is still a line, a final line break gives no empty line after it, and an empty file has
// no lines. Every byte read goes past watch(), for the rules that depend on the whole file, unless
// the caller checks the lines itself (CheckLinesForUtf8).
class TextReader {
 public:
  static constexpr std::size_t kBlockSize = 1 << 18;
  // Readable bytes after every line that ReadLineInPlace gives.
  static constexpr std::size_t kLineSlack = 64;

  bool Open(const std::filesystem::path& path);
  // Just after Open or Rewind: if the file starts with a byte-order mark of UTF-8 (EF BB BF) or
  // UTF-16 (FF FE little-endian, FE FF big-endian), skips it and returns its encoding. The rest of
  // a UTF-16 file is then read as UTF-8, the bytes the watch sees and the lines included.
  std::optional<TextFormat::Encoding> SkipMark();
  // Back to the first byte, to read the file again in another format. What the watch has seen
  // stays: bytes are shown to it only once.
  bool Rewind();
  // Reads the rest of the file for the watch alone, so that it has seen every byte; the lines
  // in between are passed over. False on a failure.
  bool WatchToEnd();
  // The whole file's format: the file is read once for the watch, then read again from its first
  // line (the mark skipped), with its lines decoded in that format. For small files.
  bool ReadFormat(TextFormat& format);

  // How ReadLine decodes the lines; before the first line (code page 932 until then).
  void SetFormat(const TextFormat& format) { format_ = format; }
  const TextFormat& format() const { return format_; }
  const TextFormatWatch& watch() const { return watch_; }
  // Until the next Rewind, the caller checks every line for UTF-8 itself, from the first line on
  // (TextFormatWatch::LeaveToLines), and tells of one that is no valid UTF-8 by LineNotUtf8: the
  // bytes are not shown to the watch a second time.
  void CheckLinesForUtf8() {
    lines_checked_ = true;
    watch_.LeaveToLines();
  }
  void LineNotUtf8() { watch_.NotUtf8(); }

  // The next line's bytes, undecoded (in UTF-8 for a UTF-16 file). False at the end of the file
  // or on a failure (see failed()).
  bool ReadLineBytes(std::string& line);
  // The same bytes without copying them where that can be helped: the view stays valid until the
  // next read, and kLineSlack readable bytes follow it, the first of them a CR, an LF or a NUL.
  bool ReadLineInPlace(std::string_view& line);
  bool ReadLine(std::u16string& line);
  bool AtEnd();
  bool failed() const { return failed_; }
  const std::u16string& error() const { return file_.error(); }
  void Close() { file_.Close(); }

 private:
  bool Fill();
  // The next piece of a UTF-16 file as UTF-8 into the block: bytes written, 0 at the end, -1 on
  // failure.
  std::ptrdiff_t ReadUtf16();
  // The first CR or LF in the block from begin to stop (the block's end), or nullptr. Each kind
  // is looked for with memchr, the fastest search the C library has, and remembered until the
  // reading passes it: the lines of a file of CR LF are not searched twice for their LF, nor those
  // of a file of LF for a CR up to the end of the block.
  const char* FindLineBreak(const char* begin, const char* stop);

  InputFile file_;
  std::unique_ptr<char[]> block_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t block_offset_ = 0;  // of the block's first byte in the file
  std::uint64_t watched_ = 0;       // bytes of the file shown to the watch
  bool eof_ = false;
  bool failed_ = false;
  bool lines_checked_ = false;
  TextFormat format_;
  TextFormatWatch watch_;
  std::string scratch_;
  std::string carry_;  // a line that does not lie whole in one block
  // Where FindLineBreak found the next CR and LF in the block (end_ for none), or kUnknown.
  static constexpr std::size_t kUnknown = ~std::size_t{0};
  std::size_t cr_at_ = kUnknown;
  std::size_t lf_at_ = kUnknown;
  // For a UTF-16 file after its mark: its bytes as they come, and their conversion.
  std::optional<Utf16BytesToUtf8> utf16_;
  std::unique_ptr<char[]> raw_;
};

// Writes a file that takes the place of `target` as a whole or not at all: the text goes to a
// new temporary file in the same folder, which is renamed over the target on Commit. Until
// then, and whenever anything fails, the target keeps its old content; the temporary file is
// never left behind. A FIFO, a device or a descriptor is written into instead (OutputFile).
class FileReplacement {
 public:
  static constexpr std::size_t kBufferSize = 1 << 20;
  // Write passes this much or more to the file at once.
  static constexpr std::size_t kGatheredSize = 64 * 1024;

  explicit FileReplacement(std::filesystem::path target);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  bool Begin();
  bool Write(std::string_view bytes);
  // The text in code page 932, then CR LF.
  bool WriteTextLine(std::u16string_view text);
  // kSyncFirst: the data reaches the disk before the rename, for files the user keeps; tmp.txt
  // is made again at will and need not wait for the disk, and its names are swapped where the
  // system can (OutputFile::Commit).
  enum class Durability { kSyncFirst, kNoSync };
  bool Commit(Durability durability);
  void Abandon();

  bool failed() const { return failed_; }
  const std::u16string& error() const { return error_; }
  const std::filesystem::path& target() const { return target_; }
  bool written_into() const { return file_.written_into(); }

 private:
  bool Flush();
  bool Fail(const std::u16string& error);

  std::filesystem::path target_;
  OutputFile file_;
  std::string buffer_;
  bool open_ = false;
  bool failed_ = false;
  std::u16string error_;
};

}  // namespace mogurappa
