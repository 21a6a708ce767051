// SPDX-License-Identifier: MIT

// A program folder holding an earlier tmp.txt, a CSV file beside it, and the checks that a
// failed run lost nothing: the earlier tmp.txt is byte for byte as it was, no temporary file is
// left, and the viewer was not started.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "child_run.h"
#include "platform/unicode.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

namespace mogurappa::test_support {

inline constexpr char16_t kUnexpected[] = u"想定外エラー。残念。\r\n";
inline constexpr char kEarlierOutput[] = "\r\nCE_9000 { \r\n\x82\xa0=x\r\n}\r\n\r\n\r\n";

inline std::vector<std::string> EntriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

class FaultTest : public ::testing::Test {
 protected:
  FaultTest() : program_(dir_ / "program"), folder_(program_) {
    std::filesystem::create_directory(program_);
    WriteBytes(Output(), kEarlierOutput);
  }

  std::filesystem::path Output() const { return program_ / "tmp.txt"; }

  std::filesystem::path Csv(const std::string& bytes) {
    WriteBytes(dir_ / "data.csv", bytes);
    return dir_ / "data.csv";
  }

  static GenerationInput Input(std::u16string event_template, const std::filesystem::path& csv,
                               std::u16string start = u"9000") {
    return {std::move(start), std::move(event_template), PathText(csv), true, false};
  }

  void ExpectNothingLost(const ChildRun& run) {
    EXPECT_EQ(ReadBytes(Output()), kEarlierOutput);
    EXPECT_THAT(EntriesOf(program_), ::testing::ElementsAre("tmp.txt"));
    EXPECT_THAT(run.opened, ::testing::IsEmpty());
  }

  TempDir dir_;
  std::filesystem::path program_;
  FakeOutputFolder folder_;
};

}  // namespace mogurappa::test_support
