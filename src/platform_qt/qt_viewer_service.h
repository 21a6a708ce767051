// SPDX-License-Identifier: MIT

// The window's viewer where it is the desktop's opener (not on Windows, whose viewer is Notepad).
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/services.h"

namespace mogurappa {

// The desktop's default application for text files: the opener (xdg-open, which finds the
// desktop's own) is followed to its end in the background, and a failure it reports only then
// becomes the unexpected-error notice, shown through messages.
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

}  // namespace mogurappa
