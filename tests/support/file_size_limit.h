// SPDX-License-Identifier: MIT

// A full disk, for real: a forked child whose file-size limit makes every write beyond it fail
// as a full disk does, while the test process and its own files stay free of it. POSIX only.
#pragma once

#include <cstddef>
#include <functional>

namespace mogurappa::test_support {

// Runs body in the child; true when the child finished and body returned true.
bool RunWithFileSizeLimit(std::size_t limit_bytes, const std::function<bool()>& body);

}  // namespace mogurappa::test_support
