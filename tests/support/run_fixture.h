// SPDX-License-Identifier: MIT

// A generation run as the tests set it up: a folder of the test's own for the CSV files, the
// program's folder inside it, where tmp.txt is written, and services that keep what the run
// showed and opened for the test to look at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generation/generation_run.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

namespace mogurappa::test_support {

// How every unexpected error's notice starts; the reason follows it.
inline constexpr char16_t kUnexpected[] = u"想定外エラー。残念。\r\n";

class RunFixture : public ::testing::Test {
 protected:
  RunFixture() : program_(dir_ / "program"), folder_(program_) {
    std::filesystem::create_directory(program_);
  }

  std::filesystem::path Output() const { return program_ / "tmp.txt"; }

  std::vector<std::string> ProgramFolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(program_)) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }

  // A CSV file beside the program's folder.
  std::filesystem::path Csv(const std::string& bytes, const char* name = "data.csv") {
    WriteBytes(dir_ / name, bytes);
    return dir_ / name;
  }

  // Comma-separated, as the window starts.
  static GenerationInput Input(std::u16string start, std::u16string event_template,
                               const std::filesystem::path& csv) {
    return {std::move(start), std::move(event_template), PathText(csv), true, false};
  }

  GenerationOutcome Run(const GenerationInput& input,
                        OutputEncoding encoding = OutputEncoding::kCp932) {
    GenerationServices services{messages_, viewer_, folder_};
    return RunGeneration(input, services, {}, encoding);
  }

  TempDir dir_;
  std::filesystem::path program_;
  FakeMessages messages_;
  FakeViewer viewer_;
  FakeOutputFolder folder_;
};

}  // namespace mogurappa::test_support
