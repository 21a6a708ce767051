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

// The desktop's default application for text files; Notepad on Windows. Elsewhere the opener
// (xdg-open, which finds the desktop's own) is followed to its end in the background, and a
// failure it reports only then becomes the unexpected-error notice, shown through messages.
class QtViewerService : public ViewerService {
 public:
  explicit QtViewerService(MessageService& messages, QString opener = QStringLiteral("xdg-open"));
  ~QtViewerService() override;
  QtViewerService(const QtViewerService&) = delete;
  QtViewerService& operator=(const QtViewerService&) = delete;

  bool OpenInViewer(const std::filesystem::path& file) override;
  const std::u16string& error() const override { return error_; }
  // Starts whose end has not been seen yet.
  int pending() const { return pending_; }

 private:
  MessageService& messages_;
  QString opener_;
  std::u16string error_;
  int pending_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "description|pattern" as a Qt name filter. "*.*" means every file, also one without a dot.
QString QtNameFilter(std::u16string_view filter);

}  // namespace mogurappa
