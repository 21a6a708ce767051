// The window's one file chooser: it remembers the name chosen last and the flags once added, so
// that every file command offers the previous choice again.
#pragma once

#include <optional>
#include <string>

#include "services.h"

namespace mogurappa {

class FileChooser {
 public:
  explicit FileChooser(FileDialogService& dialogs) : dialogs_(dialogs) {}

  void SetTitle(std::u16string title) { title_ = std::move(title); }
  void SetFilter(std::u16string filter) { filter_ = std::move(filter); }
  void AddFlags(unsigned flags) { flags_ |= flags; }
  unsigned flags() const { return flags_; }
  const std::u16string& file_name() const { return file_name_; }

  // The chosen path, or nullopt when cancelled; a choice becomes the name offered next time.
  std::optional<std::u16string> ShowOpen() { return Show(FileDialogKind::kOpen); }
  std::optional<std::u16string> ShowSave() { return Show(FileDialogKind::kSave); }

 private:
  std::optional<std::u16string> Show(FileDialogKind kind) {
    std::optional<std::u16string> chosen =
        dialogs_.ShowFileDialog({kind, title_, filter_, flags_, file_name_});
    if (chosen) file_name_ = *chosen;
    return chosen;
  }

  FileDialogService& dialogs_;
  std::u16string title_;
  std::u16string filter_;
  unsigned flags_ = 0;
  std::u16string file_name_;
};

}  // namespace mogurappa
