// SPDX-License-Identifier: MIT

// The services that the commands need from the platform, one small interface each, so that the
// commands can be run with scripted stand-ins.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mogurappa {

enum class MessageKind {
  kWarning,   // exclamation icon, OK
  kNotice,    // no icon, OK
  kQuestion,  // question icon, Yes and No, No the default
};

// The title of every message box of the program.
inline constexpr char16_t kApplicationTitle[] = u"もぐらっぱ";

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Line breaks in text are CR LF. True when a question was answered Yes.
  virtual bool ShowMessage(MessageKind kind, std::u16string_view text) = 0;
};

// The heading of every notice about a failure the user could not have caused; a description
// follows on the next line.
inline constexpr char16_t kUnexpectedError[] = u"想定外エラー。残念。";

// Every platform service reports a failure the same way: a false (or empty) result, and the
// description in error(), the way the file classes do.
class ViewerService {
 public:
  virtual ~ViewerService() = default;
  // Starts the viewer on the file without waiting for it; false when it cannot be started. A
  // failure that shows only later, once the start has run its course, is shown by the service
  // itself as the unexpected-error notice, over the window, without blocking it meanwhile.
  virtual bool OpenInViewer(const std::filesystem::path& file) = 0;
  virtual const std::u16string& error() const = 0;
};

// Where the running program's executable lives.
class ProgramFolderService {
 public:
  virtual ~ProgramFolderService() = default;
  virtual std::optional<std::filesystem::path> ProgramFolder() = 0;
  virtual const std::u16string& error() const = 0;
};

// Where tmp.txt is written, which need not be the program's folder.
class OutputFolderService {
 public:
  virtual ~OutputFolderService() = default;
  virtual std::optional<std::filesystem::path> OutputFolder() = 0;
  virtual const std::u16string& error() const = 0;
};

// Where the folder of the file chosen last is kept from one run of the program to the next.
class FolderMemory {
 public:
  virtual ~FolderMemory() = default;
  // Empty when nothing is remembered.
  virtual std::u16string RememberedFolder() = 0;
  virtual void RememberFolder(std::u16string_view folder) = 0;
};

enum class FileDialogKind { kOpen, kSave };

// The file chooser's flags that the open commands add: the chosen file must exist (0x1000), and
// so must the folder in its path (0x800). The values are the ones Windows' standard open dialog
// gives the same two flags, where they come from. Only file-must-exist changes what a dialog of
// ours does (a file that is not there cannot be chosen); the other one it implies.
inline constexpr unsigned kFileMustExist = 0x1000;
inline constexpr unsigned kPathMustExist = 0x800;

struct FileDialogRequest {
  FileDialogKind kind;
  std::u16string title;
  std::u16string filter;  // "description|pattern"
  unsigned flags;
  std::u16string initial_name;  // the name chosen last, offered again
  // Save: added to a typed name without a suffix while a filter of that suffix is selected.
  std::u16string default_suffix;
};

class FileDialogService {
 public:
  virtual ~FileDialogService() = default;
  // The full path chosen, or nullopt when the user cancelled (or the dialog could not be shown).
  // A save dialog asks before a chosen file that exists is replaced.
  virtual std::optional<std::u16string> ShowFileDialog(const FileDialogRequest& request) = 0;
};

}  // namespace mogurappa
