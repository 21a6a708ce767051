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

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Line breaks in text are CR LF. True when a question was answered Yes.
  virtual bool ShowMessage(MessageKind kind, std::u16string_view text) = 0;
};

class ViewerService {
 public:
  virtual ~ViewerService() = default;
  // Opens the file for the user to read, without waiting; a description of the failure if the
  // viewer could not be started.
  virtual std::optional<std::u16string> OpenInViewer(const std::filesystem::path& file) = 0;
};

class ProgramFolderService {
 public:
  virtual ~ProgramFolderService() = default;
  // The folder that holds the program's executable, or nullopt with error set.
  virtual std::optional<std::filesystem::path> ProgramFolder(std::u16string& error) = 0;
};

enum class FileDialogKind { kOpen, kSave };

// The flags of the file chooser, with the values the open commands add.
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
