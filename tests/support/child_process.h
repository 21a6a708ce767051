// SPDX-License-Identifier: MIT

// A body run in a forked child process, for what must not reach the test process: a file-size
// or memory limit, another user, a run that could hang. The child reports in bytes through a
// pipe; the test asserts on them in the parent. POSIX only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace mogurappa::test_support {

// A body run in a child process, and what came of it: the bytes it reported, or why there are
// none (it died, or hung).
struct ChildProcess {
  bool exited = false;  // with status 0, after writing its whole report
  std::string failure;
  std::string report;
  long peak_memory_kib = 0;  // the child's largest resident set
};
ChildProcess RunInChild(const std::function<std::string()>& body);

// A report is numbers and byte strings, in the order the child put them.
void PutNumber(std::string& out, std::uint64_t n);
void PutBytes(std::string& out, const void* data, std::size_t size);
class ReportReader {
 public:
  explicit ReportReader(const std::string& in) : in_(in) {}
  bool Number(std::uint64_t& n);
  bool Bytes(std::string& bytes);

 private:
  const std::string& in_;
  std::size_t pos_ = 0;
};

}  // namespace mogurappa::test_support
