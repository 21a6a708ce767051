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

// What an output path is, looked at before anything is read: a missing path or a regular file is
// replaced as a whole; a FIFO, a character device (a terminal, /dev/null), a path that names a
// descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N; CON and NUL on Windows) and "-", standard
// output, are written into and never replaced; anything else is refused. Links on the way are
// followed only where the system's rule for links in shared folders lets this process follow
// them: a link that another user put in a sticky folder anyone may write to could point the
// output at any file this process may write.
enum class OutputKind { kReplaced, kWrittenInto, kRefused };
enum class OutputRefusal { kNone, kNotRegularFile, kSharedLink };
struct OutputPlan {
  OutputKind kind = OutputKind::kReplaced;
  // The file replaced or written into: a link's target where a link was followed, so that the
  // link stays.
  std::filesystem::path file;
  OutputRefusal refusal = OutputRefusal::kNone;
  std::filesystem::path refused;  // the path or the link the refusal names
  std::u16string error;           // the refusal as the messages give it
  // A descriptor of this process to write into, or a console device on Windows.
  std::intptr_t stream = -1;
};
OutputPlan PlanOutput(const std::filesystem::path& path);
// A refused plan with the message for it; for each system's PlanOutput.
OutputPlan RefusedOutput(OutputRefusal refusal, const std::filesystem::path& named);

// The name that means standard output.
bool IsStandardOutputName(const std::filesystem::path& path);

// The output itself. A replacement is written to a temporary file in the target's folder that no
// other user can open (mode 0600 from its creation) and that is never left behind, whatever ends
// the run: unnamed where the system allows it, else named and removed on SIGINT, SIGTERM, SIGHUP
// and SIGPIPE (on Windows, deleted on close until it is renamed by its handle). Only once complete
// does it get the replaced file's permission bits (no setuid, setgid or sticky bit) and owner,
// where the process may set them, or those of a new file. Every operation reports failure as
// false, with the description in error(), which names the file the user knows.
class OutputFile : public SystemFile {
 public:
  OutputFile() = default;
  ~OutputFile();

  // Looks at the target (PlanOutput); false when it is refused.
  bool AimAt(const std::filesystem::path& target);
  const std::filesystem::path& target() const { return target_; }
  bool written_into() const { return plan_.kind == OutputKind::kWrittenInto; }

  // The temporary file, or the FIFO, device or descriptor written into.
  bool Open();
  bool Write(const char* data, std::size_t size);
  // sync_first: the data reaches the disk before the rename, for files the user keeps. Without
  // it, on Linux the two names are swapped and the old file is then removed: replacing a file by
  // rename makes some file systems (ext4) start writing the new one out at once, which swapping
  // does not. At every moment the target names the old or the new file, and it keeps its old
  // content if this fails.
  bool Commit(bool sync_first);
  // Closes and removes the temporary file; the target stays as it was.
  void Abandon();

 private:
  bool OpenTemporary();
  bool OpenStream();
  void Close();
  // Takes the temporary file's name out of the way of the signals' clean-up, and removes it.
  void ForgetName(bool remove);

  OutputPlan plan_;
  std::filesystem::path target_;
  std::filesystem::path named_;  // the temporary file's name while it has one
  int slot_ = -1;                // its place among the names removed on a signal
  bool unnamed_ = false;
};

// Makes every temporary file a named one, as on a file system without unnamed files: for the
// tests of the clean-up on signals.
void UseNamedTemporaryFiles(bool named);

// A name for a temporary file beside target: hidden, the target's own name cut short (so that a
// name near the system's limit still leaves room), and a random part.
std::filesystem::path TemporaryName(const std::filesystem::path& target);

void RemoveFileQuietly(const std::filesystem::path& path);

}  // namespace mogurappa
