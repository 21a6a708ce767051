// The viewer without a window system of the program's own: the desktop's opener for the file,
// followed to its end, so that a failure is known.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "services.h"

namespace mogurappa {

class XdgOpenViewer : public ViewerService {
 public:
  explicit XdgOpenViewer(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
  std::optional<std::u16string> OpenInViewer(const std::filesystem::path& file) override;

 private:
  std::string opener_;
};

}  // namespace mogurappa
