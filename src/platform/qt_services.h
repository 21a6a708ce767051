// The platform services for real, on Qt: message boxes, file dialogs and the text viewer.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/services.h"

namespace mogurappa {

inline constexpr char16_t kApplicationTitle[] = u"もぐらっぱ";

class QtMessageService : public MessageService {
 public:
  explicit QtMessageService(QWidget* parent = nullptr) : parent_(parent) {}
  // The window the boxes stand over; it may be made after its services.
  void SetParent(QWidget* parent) { parent_ = parent; }
  bool ShowMessage(MessageKind kind, std::u16string_view text) override;

 private:
  QPointer<QWidget> parent_;
};

class QtFileDialogService : public FileDialogService {
 public:
  explicit QtFileDialogService(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  std::optional<std::u16string> ShowFileDialog(const FileDialogRequest& request) override;

 private:
  QPointer<QWidget> parent_;
};

// The desktop's default application for text files; Notepad on Windows.
class QtViewerService : public ViewerService {
 public:
  std::optional<std::u16string> OpenInViewer(const std::filesystem::path& file) override;
};

// "description|pattern" as a Qt name filter. "*.*" means every file, also one without a dot.
QString QtNameFilter(std::u16string_view filter);

}  // namespace mogurappa
