// The window's one file chooser: it remembers the name chosen last and the flags once added, so
// that every file command offers the previous choice again.
#pragma once

#include <optional>
#include <string>

#include "services.h"
#include "unicode.h"

namespace mogurappa {

// Where the folder of the file chosen last is kept from one run of the program to the next.
class FolderMemory {
 public:
  virtual ~FolderMemory() = default;
  // Empty when nothing is remembered.
  virtual std::u16string RememberedFolder() = 0;
  virtual void RememberFolder(std::u16string_view folder) = 0;
};

class FileChooser {
 public:
  explicit FileChooser(FileDialogService& dialogs) : dialogs_(dialogs) {}

  void SetTitle(std::u16string title) { title_ = std::move(title); }
  void SetFilter(std::u16string filter) { filter_ = std::move(filter); }
  void AddFlags(unsigned flags) { flags_ |= flags; }
  unsigned flags() const { return flags_; }
  const std::u16string& file_name() const { return file_name_; }
  // Until a file is chosen in this run, the dialogs open in the remembered folder.
  void SetFolderMemory(FolderMemory* memory) { memory_ = memory; }
  // A file handed to the program some other way (its command line, a drop) counts as chosen.
  void TakeChosenFile(std::u16string_view path) { Chose(std::u16string(path)); }

  // The chosen path, or nullopt when cancelled; a choice becomes the name offered next time.
  std::optional<std::u16string> ShowOpen() { return Show(FileDialogKind::kOpen); }
  std::optional<std::u16string> ShowSave() { return Show(FileDialogKind::kSave); }

 private:
  std::optional<std::u16string> Show(FileDialogKind kind) {
    std::u16string initial = file_name_;
    if (initial.empty() && memory_ != nullptr) initial = memory_->RememberedFolder();
    std::optional<std::u16string> chosen =
        dialogs_.ShowFileDialog({kind, title_, filter_, flags_, initial});
    if (chosen) Chose(*chosen);
    return chosen;
  }

  void Chose(std::u16string path) {
    file_name_ = std::move(path);
    if (memory_ == nullptr) return;
    const std::filesystem::path folder = PathFromUtf16(file_name_).parent_path();
    if (!folder.empty()) memory_->RememberFolder(DisplayPath(folder));
  }

  FileDialogService& dialogs_;
  std::u16string title_;
  std::u16string filter_;
  unsigned flags_ = 0;
  std::u16string file_name_;
  FolderMemory* memory_ = nullptr;
};

}  // namespace mogurappa
