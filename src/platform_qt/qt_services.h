// SPDX-License-Identifier: MIT

// The platform services for real, on Qt: message boxes, file dialogs and the text viewer.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/services.h"

class QApplication;

namespace mogurappa {

// Every message box of the application, the program's and those of Qt's own dialogs, as wide as
// a desktop's title bar needs to show its whole title. Once, after the application is made.
void KeepMessageBoxTitlesWhole(QApplication& app);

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

// The window's viewer. Notepad on Windows is started and not waited for, as the system's viewer
// is; elsewhere the desktop's opener is followed to its end in the background, so that the window
// never waits on it.
std::unique_ptr<ViewerService> WindowViewer(MessageService& messages);

// "description|pattern" as a Qt name filter. "*.*" means every file, also one without a dot.
QString QtNameFilter(std::u16string_view filter);

}  // namespace mogurappa
