// SPDX-License-Identifier: MIT

// Runs a built program as a child process, as a user or a script runs it: arguments, a working
// folder and environment changes in; exit status and both output streams out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mogurappa::test_support {

struct ProgramRun {
  bool started = false;
  int exit_status = -1;
  std::string out;  // the bytes of the standard output stream
  std::string err;  // the bytes of the standard error stream
};

struct ProgramEnvironment {
  std::vector<std::string> unset;  // names removed from the test's own environment
  std::vector<std::string> set;    // "NAME=value", in place of the test's own value
};

ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder, const ProgramEnvironment& env = {});

}  // namespace mogurappa::test_support
