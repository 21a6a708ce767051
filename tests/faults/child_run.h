// SPDX-License-Identifier: MIT

// Runs a command (the generation, a settings command) in a child process, for faults that must
// not reach the test process: a file-size limit, another user, a run that could hang or take all
// memory. The child reports what the run showed; the test asserts on it in the parent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generation/generation_run.h"
#include "platform/services.h"
#include "support/child_process.h"
#include "support/fake_services.h"

namespace mogurappa::test_support {

struct ChildRun {
  bool completed = false;  // false: the child died or hung; `failure` says how
  std::string failure;
  GenerationOutcome::Kind kind = GenerationOutcome::Kind::kWritten;
  std::vector<ShownMessage> shown;
  std::vector<std::filesystem::path> opened;
  long peak_memory_kib = 0;  // the child's largest resident set
};

// prepare runs in the child before the generation (set a limit, give up root).
ChildRun RunGenerationInChild(const GenerationInput& input, OutputFolderService& output_folder,
                              const std::function<void()>& prepare = {});

// Gives up root for the rest of the process, so that file permissions apply to it; false when
// the process is not root (permissions apply already).
bool BecomeNobody();

}  // namespace mogurappa::test_support
