// SPDX-License-Identifier: MIT

// The operating system's files, with descriptions of failures fit for a message to the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace mogurappa {

// A name with a NUL in it would reach the system cut short, naming another file, so no file
// operation takes one.
bool HasNul(const std::filesystem::path& path);

// True when a regular file is at path (links followed); folders, FIFOs and devices are not.
bool IsRegularFile(const std::filesystem::path& path);

// What an exists check finds at a path: a regular file; no regular file (nothing there, a
// folder, a FIFO, a device); or a path the system could not look at for another reason (a folder
// on the way that may not be entered, a name too long, an I/O error), which `error` describes.
enum class PathLookup { kRegularFile, kNoRegularFile, kUnreachable };
PathLookup LookUpPath(const std::filesystem::path& path, std::u16string& error);

// True when both paths name one existing file, by whatever names (links followed, a second hard
// link, another spelling): the file's identity is compared, not the names.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// What each of the file classes holds: the system's handle, the name, and the description of the
// last failure. Not copyable, since the handle is owned.
class SystemFile {
 public:
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;
  const std::u16string& error() const { return error_; }

 protected:
  SystemFile() = default;
  ~SystemFile() = default;

  std::filesystem::path path_;
  std::u16string error_;
  // A file descriptor on POSIX, a HANDLE on Windows; each system's file says how it is read.
  static constexpr std::intptr_t kNoFile = -1;
  std::intptr_t handle_ = kNoFile;
};

class InputFile : public SystemFile {
 public:
  InputFile() = default;
  ~InputFile();

  // Only a regular file opens: reading a FIFO or a device could block the window for ever. The
  // check is made on the opened file itself, so a path that changes after an earlier test cannot
  // slip through.
  bool Open(const std::filesystem::path& path);
  // Bytes read, 0 at the end of the file, -1 on failure.
  std::ptrdiff_t Read(char* buffer, std::size_t size);
  // Back to the first byte.
  bool Rewind();
  void Close();

 private:
  // Open's part of each system, for a path without NUL.
  bool OpenPath(const std::filesystem::path& path);
  void NotRegularFile();
};

// A new file, written and closed, that may then take the place of another. Every operation
// reports failure as false, with the description in error().
class OutputFile : public SystemFile {
 public:
  OutputFile() = default;
  ~OutputFile();

  // Makes this file, once written, the replacement for target: a link there is followed to the
  // file it names (target() then names that file), so that the link stays; from now on failures
  // name target, the file the user knows. False when a file there may not be written, since a
  // rename would replace even a file its owner protected, or when a folder is in the way.
  bool AimAt(const std::filesystem::path& target);
  const std::filesystem::path& target() const { return target_; }

  // Creates a file that must not exist yet; name_taken() tells a name already in use from other
  // failures. It takes the permissions of the target where there is one.
  bool CreateNew(const std::filesystem::path& path);
  bool name_taken() const { return name_taken_; }
  bool Write(const char* data, std::size_t size);
  // Makes the data durable before the file takes the place of another.
  bool Sync();
  bool Close();
  // Puts the closed file in the target's place in one step; the target keeps its old content
  // if this fails.
  bool ReplaceTarget();
  // The same for a file that need not reach the disk at once. On Linux the two names are swapped
  // and the old file is then removed: replacing a file by rename makes some file systems (ext4)
  // start writing the new one out at once, which swapping does not. At every moment the target
  // names the old or the new file. Where swapping is not possible, as ReplaceTarget.
  bool ReplaceTargetWithoutWriteOut();

 private:
  const std::filesystem::path& Named() const { return target_.empty() ? path_ : target_; }
  // CreateNew's part of each system, for a path without NUL.
  bool CreatePath(const std::filesystem::path& path);

  std::filesystem::path target_;
  bool name_taken_ = false;
};

void RemoveFileQuietly(const std::filesystem::path& path);

}  // namespace mogurappa
