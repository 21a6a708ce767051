// SPDX-License-Identifier: MIT

// The window's one file chooser: it remembers the name chosen last and the flags once added, so
// that every file command offers the previous choice again.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "platform/unicode.h"

namespace mogurappa {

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
  std::optional<std::u16string> ShowOpen() { return Show(FileDialogKind::kOpen, file_name_, {}); }

  // The last name is offered with its suffix changed to suffix (no dot), so that accepting it
  // does not replace the file of another kind, often the CSV file, chosen last.
  std::optional<std::u16string> ShowSave(std::u16string_view suffix) {
    return Show(FileDialogKind::kSave, WithSuffix(file_name_, suffix), std::u16string(suffix));
  }

  // path with the suffix of its file name changed to suffix; an empty path stays empty.
  static std::u16string WithSuffix(std::u16string_view path, std::u16string_view suffix) {
    const std::size_t separator = path.find_last_of(u"/\\");
    const std::size_t name_start = separator == std::u16string_view::npos ? 0 : separator + 1;
    const std::u16string_view name = path.substr(name_start);
    if (name.empty() || suffix.empty()) return std::u16string(path);
    std::size_t dot = name.find_last_of(u'.');
    // A leading dot starts a hidden name, not a suffix.
    if (dot == 0 || dot == std::u16string_view::npos) dot = name.size();
    const std::u16string_view current = name.substr(std::min(dot + 1, name.size()));
    if (EqualIgnoringAsciiCase(current, suffix)) return std::u16string(path);
    return std::u16string(path.substr(0, name_start + dot)) + u'.' + std::u16string(suffix);
  }

 private:
  static bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
  }

  std::optional<std::u16string> Show(FileDialogKind kind, std::u16string offered,
                                     std::u16string suffix) {
    // Nothing chosen yet in this run: the folder as it is, with no name to give a suffix to.
    if (file_name_.empty() && memory_ != nullptr) offered = memory_->RememberedFolder();
    std::optional<std::u16string> chosen = dialogs_.ShowFileDialog(
        {kind, title_, filter_, flags_, std::move(offered), std::move(suffix)});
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
