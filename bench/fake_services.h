// Stand-ins for the window's services: the benchmarks start no viewer and show no message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/services.h"

namespace mogurappa::bench {

class CountingMessages : public MessageService {
 public:
  bool ShowMessage(MessageKind, std::u16string_view text) override {
    ++shown;
    last = text;
    return false;
  }
  int shown = 0;
  std::u16string last;
};

class IdleViewer : public ViewerService {
 public:
  std::optional<std::u16string> OpenInViewer(const std::filesystem::path&) override {
    return std::nullopt;
  }
};

class FixedProgramFolder : public ProgramFolderService {
 public:
  explicit FixedProgramFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::filesystem::path> ProgramFolder(std::u16string&) override { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace mogurappa::bench
