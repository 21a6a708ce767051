// SPDX-License-Identifier: MIT

// Scripted stand-ins for the platform services: they record what the program asked of them and
// answer as the test says.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/unicode.h"

namespace mogurappa::test_support {

struct ShownMessage {
  MessageKind kind;
  std::u16string text;
  bool operator==(const ShownMessage&) const = default;
};

// Messages as their text in failure output, rather than as the bytes of the object.
inline void PrintTo(const ShownMessage& message, std::ostream* os) {
  static constexpr const char* kKinds[] = {"warning", "notice", "question"};
  *os << kKinds[static_cast<int>(message.kind)] << " \"" << Utf16ToUtf8(message.text) << "\"";
}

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
  bool OpenInViewer(const std::filesystem::path& file) override {
    opened.push_back(file);
    error_ = failure.value_or(u"");
    return !failure;
  }
  const std::u16string& error() const override { return error_; }
  std::vector<std::filesystem::path> opened;
  std::optional<std::u16string> failure;

 private:
  std::u16string error_;
};

// A folder given by the test, or the failure it scripts, for either folder interface.
template <class Service>
class FakeFolder : public Service {
 public:
  explicit FakeFolder(std::filesystem::path folder) : folder(std::move(folder)) {}
  const std::u16string& error() const override { return error_; }
  std::filesystem::path folder;
  std::optional<std::u16string> failure;

 protected:
  std::optional<std::filesystem::path> Answer() {
    error_ = failure.value_or(u"");
    if (failure) return std::nullopt;
    return folder;
  }

 private:
  std::u16string error_;
};

class FakeProgramFolder : public FakeFolder<ProgramFolderService> {
 public:
  using FakeFolder::FakeFolder;
  std::optional<std::filesystem::path> ProgramFolder() override { return Answer(); }
};

class FakeOutputFolder : public FakeFolder<OutputFolderService> {
 public:
  using FakeFolder::FakeFolder;
  std::optional<std::filesystem::path> OutputFolder() override { return Answer(); }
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

}  // namespace mogurappa::test_support
