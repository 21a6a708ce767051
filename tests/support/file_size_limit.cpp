// SPDX-License-Identifier: MIT
#include "file_size_limit.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "child_process.h"

namespace mogurappa::test_support {

// Makes writes past a size fail with EFBIG, by ignoring the signal that would end the process, and
// runs a body under that limit in a child, whose end also ends the limit.
void LimitFileSize(std::size_t limit_bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{limit_bytes, limit_bytes};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
}

bool RunWithFileSizeLimit(std::size_t limit_bytes, const std::function<bool()>& body) {
  const ChildProcess process = RunInChild([&] {
    LimitFileSize(limit_bytes);
    return std::string(body() ? "passed" : "failed");
  });
  // A child that died never counts as passed.
  return process.exited && process.report == "passed";
}

}  // namespace mogurappa::test_support
