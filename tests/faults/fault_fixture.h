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
#include "support/run_fixture.h"
#include "support/temp_dir.h"

namespace mogurappa::test_support {

inline constexpr char kEarlierOutput[] = "\r\nCE_9000 { \r\n\x82\xa0=x\r\n}\r\n\r\n\r\n";

inline std::vector<std::string> EntriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

// The run's surroundings, with the earlier tmp.txt in the program's folder.
class FaultTest : public RunFixture {
 protected:
  FaultTest() { WriteBytes(Output(), kEarlierOutput); }

  void ExpectNothingLost(const ChildRun& run) {
    EXPECT_EQ(ReadBytes(Output()), kEarlierOutput);
    EXPECT_THAT(ProgramFolderEntries(), ::testing::ElementsAre("tmp.txt"));
    EXPECT_THAT(run.opened, ::testing::IsEmpty());
  }
};

}  // namespace mogurappa::test_support
