// The viewer without a window system of the program's own: the desktop's opener for the file,
// followed for a moment, so that an opener that fails at once is known.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "services.h"

namespace mogurappa {

class XdgOpenViewer : public ViewerService {
 public:
  explicit XdgOpenViewer(std::string opener = "xdg-open",
                         std::chrono::milliseconds failure_wait = std::chrono::milliseconds(1500))
      : opener_(std::move(opener)), failure_wait_(failure_wait) {}
  // Without a desktop the opener runs the editor itself and ends only when the editor is
  // closed, so it is waited for at most failure_wait: an opener that fails does so at once. One
  // still running by then counts as started, and the editor is the desktop's business.
  bool OpenInViewer(const std::filesystem::path& file) override;
  const std::u16string& error() const override { return error_; }

 private:
  std::string opener_;
  std::chrono::milliseconds failure_wait_;
  std::u16string error_;
};

}  // namespace mogurappa
