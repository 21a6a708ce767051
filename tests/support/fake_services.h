// Scripted stand-ins for the platform services: they record what the program asked of them and
// answer as the test says.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace mogurappa::testing {

struct ShownMessage {
  MessageKind kind;
  std::u16string text;
  bool operator==(const ShownMessage&) const = default;
};

class FakeMessages : public MessageService {
 public:
  bool ShowMessage(MessageKind kind, std::u16string_view text) override {
    shown.push_back({kind, std::u16string(text)});
    return answer_yes;
  }
  std::vector<ShownMessage> shown;
  bool answer_yes = false;
};

class FakeViewer : public ViewerService {
 public:
  std::optional<std::u16string> OpenInViewer(const std::filesystem::path& file) override {
    opened.push_back(file);
    return failure;
  }
  std::vector<std::filesystem::path> opened;
  std::optional<std::u16string> failure;
};

class FakeProgramFolder : public ProgramFolderService {
 public:
  explicit FakeProgramFolder(std::filesystem::path folder) : folder(std::move(folder)) {}
  std::optional<std::filesystem::path> ProgramFolder(std::u16string& error) override {
    if (failure) {
      error = *failure;
      return std::nullopt;
    }
    return folder;
  }
  std::filesystem::path folder;
  std::optional<std::u16string> failure;
};

// Answers each dialog with the next scripted answer (nullopt: cancel), and records the requests.
class FakeFileDialogs : public FileDialogService {
 public:
  std::optional<std::u16string> ShowFileDialog(const FileDialogRequest& request) override {
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    std::optional<std::u16string> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<FileDialogRequest> requests;
  std::vector<std::optional<std::u16string>> answers;
};

}  // namespace mogurappa::testing
