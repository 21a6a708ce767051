// SPDX-License-Identifier: MIT

// A full disk, for real: a file-size limit makes every write beyond it fail as a full disk does.
// Set in a child process (support/child_process.h), so that the test process and its own files
// stay free of it. POSIX only.
#pragma once

#include <cstddef>
#include <functional>

namespace mogurappa::test_support {

// For the rest of this process, a write past limit_bytes fails with EFBIG instead of killing it.
void LimitFileSize(std::size_t limit_bytes);

// Runs body in a child under the limit; true when the child finished and body returned true.
bool RunWithFileSizeLimit(std::size_t limit_bytes, const std::function<bool()>& body);

}  // namespace mogurappa::test_support
