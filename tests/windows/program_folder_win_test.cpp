// SPDX-License-Identifier: MIT

// The program's folder through GetModuleFileNameW: the folder that holds the running program.
#include <gtest/gtest.h>

#include "platform/program_folder.h"

namespace mogurappa {
namespace {

TEST(WindowsProgramFolder, IsTheFolderOfTheRunningProgram) {
  ExecutableFolderService service;
  const auto folder = service.ProgramFolder();
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(service.error().empty());
  EXPECT_TRUE(folder->is_absolute());
  EXPECT_TRUE(std::filesystem::is_regular_file(*folder / L"windows_tests.exe"));
}

}  // namespace
}  // namespace mogurappa
