// The operating system's files, with descriptions of failures fit for a message to the user.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace mogurappa {

// A name with a NUL in it would reach the system cut short, naming another file, so no file
// operation takes one.
bool HasNul(const std::filesystem::path& path);

// True when a regular file is at path (links followed); folders, FIFOs and devices are not.
bool IsRegularFile(const std::filesystem::path& path);

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Only a regular file opens: reading a FIFO or a device could block the window for ever. The
  // check is made on the opened file itself, so a path that changes after an earlier test cannot
  // slip through.
  bool Open(const std::filesystem::path& path);
  // Bytes read, 0 at the end of the file, -1 on failure.
  std::ptrdiff_t Read(char* buffer, std::size_t size);
  void Close();
  const std::u16string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::u16string error_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

class OutputFile {
 public:
  enum class CreateResult { kCreated, kExists, kFailed };

  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates a file that must not exist yet. Failures name `named` instead: the file the user
  // chose, where path is only a temporary step towards it.
  CreateResult CreateNew(const std::filesystem::path& path, const std::filesystem::path& named);
  CreateResult CreateNew(const std::filesystem::path& path) { return CreateNew(path, path); }
  bool Write(const char* data, std::size_t size);
  // Gives the new file the permissions of the one it is to replace, where there is one.
  void TakePermissionsOf(const std::filesystem::path& existing);
  // Makes the data durable before the file takes the place of another.
  bool Sync();
  bool Close();
  const std::u16string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path named_;
  std::u16string error_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// The file that replacing `target` is to replace: a link is followed to the file it names, so
// that the link stays; false, with error set, when an existing file may not be written, since
// a rename would replace even a file its owner protected.
bool ResolveReplacementTarget(const std::filesystem::path& target, std::filesystem::path& file,
                              std::u16string& error);

// Puts from in the place of to in one step; to keeps its old content if this fails.
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::u16string& error);
void RemoveFileQuietly(const std::filesystem::path& path);

}  // namespace mogurappa
