// SPDX-License-Identifier: MIT

// The window's viewer where it is the desktop's default application (not on Windows, whose
// viewer is Notepad).
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/services.h"

namespace mogurappa {

// The desktop's default application for text files, started through GIO: a start that fails is
// known at once, and the editor is never followed. Where the desktop names no application, the
// opener (xdg-open) is tried, followed in the background for its start time only, and a failure
// it reports by then becomes the unexpected-error notice, shown through messages.
class QtViewerService : public ViewerService {
 public:
  explicit QtViewerService(MessageService& messages, QString opener = QStringLiteral("xdg-open"),
                           QString content_type = QStringLiteral("text/plain"));
  ~QtViewerService() override;
  QtViewerService(const QtViewerService&) = delete;
  QtViewerService& operator=(const QtViewerService&) = delete;

  bool OpenInViewer(const std::filesystem::path& file) override;
  const std::u16string& error() const override { return error_; }
  // Openers whose end has not been seen yet.
  int pending() const { return pending_; }

 private:
  bool StartOpener(const std::filesystem::path& file);

  MessageService& messages_;
  QString opener_;
  QString content_type_;
  std::u16string error_;
  int pending_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mogurappa
