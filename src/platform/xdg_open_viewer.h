// The viewer without a window system of the program's own: the desktop's opener for the file,
// followed to its end, so that a failure is known.
#pragma once

#include <filesystem>
#include <string>

#include "services.h"

namespace mogurappa {

class XdgOpenViewer : public ViewerService {
 public:
  explicit XdgOpenViewer(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
  // Waits for the opener: there is no window to keep responsive, and its failure is then known.
  bool OpenInViewer(const std::filesystem::path& file) override;
  const std::u16string& error() const override { return error_; }

 private:
  std::string opener_;
  std::u16string error_;
};

}  // namespace mogurappa
