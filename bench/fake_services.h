// SPDX-License-Identifier: MIT

// Stand-ins for the window's services: the benchmarks start no viewer and show no message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/services.h"

namespace mogurappa::bench {

// Answers a generation run's requests without any user interface. RunOnce hands one of each to
// RunGeneration, then treats a message count other than zero as a failed run.
class CountingMessages : public MessageService {
 public:
  bool ShowMessage(MessageKind, std::u16string_view text) override {
    ++shown;
    last = text;
    return false;
  }
  int shown = 0;
  // A copy, since the view passed to ShowMessage need not outlive the call.
  std::u16string last;
};

class IdleViewer : public ViewerService {
 public:
  // Reports success with nothing opened, so error_ stays empty.
  bool OpenInViewer(const std::filesystem::path&) override { return true; }
  const std::u16string& error() const override { return error_; }

 private:
  std::u16string error_;
};

class FixedOutputFolder : public OutputFolderService {
 public:
  explicit FixedOutputFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::filesystem::path> OutputFolder() override { return folder_; }
  const std::u16string& error() const override { return error_; }

 private:
  std::filesystem::path folder_;
  std::u16string error_;
};

}  // namespace mogurappa::bench
