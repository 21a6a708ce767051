// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace mogurappa::test_support {

// Runs a function in a forked child and brings its report back through a pipe. RunInChild reads
// until the pipe ends and only then waits for the child; waiting first could block both for ever
// once a report filled the pipe. PutNumber and PutBytes build a report that ReportReader takes
// apart in the same order, with numbers in the machine's own byte order.
void PutNumber(std::string& out, std::uint64_t n) {
  out.append(reinterpret_cast<char*>(&n), sizeof n);
}

void PutBytes(std::string& out, const void* data, std::size_t size) {
  PutNumber(out, size);
  out.append(static_cast<const char*>(data), size);
}

bool ReportReader::Number(std::uint64_t& n) {
  if (in_.size() - pos_ < sizeof n) return false;
  std::memcpy(&n, in_.data() + pos_, sizeof n);
  pos_ += sizeof n;
  return true;
}

// Compares with the bytes left instead of adding size to pos_, which could overflow. On a short
// report the length has already been consumed.
bool ReportReader::Bytes(std::string& bytes) {
  std::uint64_t size = 0;
  if (!Number(size) || in_.size() - pos_ < size) return false;
  bytes.assign(in_, pos_, size);
  pos_ += size;
  return true;
}

namespace {

// Not a speed check: a run that blocks for ever (a FIFO read, say) fails this way instead of
// stopping the whole test suite.
constexpr unsigned kHangGuardSeconds = 300;

// A single write may take only part of the bytes, so it goes on from where the last one ended.
bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ChildProcess RunInChild(const std::function<std::string()>& body) {
  ChildProcess process;
  int fds[2];
  if (::pipe(fds) != 0) {
    process.failure = "pipe failed";
    return process;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    process.failure = "fork failed";
    return process;
  }
  if (child == 0) {
    ::close(fds[0]);
    ::alarm(kHangGuardSeconds);
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // process.
    _exit(WriteAll(fds[1], body()) ? 0 : 3);
  }
  ::close(fds[1]);
  char buffer[4096];
  // The end of the pipe comes only when no write end is open, hence the parent's close above.
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    process.report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  process.peak_memory_kib = usage.ru_maxrss;
  if (WIFSIGNALED(status)) {
    process.failure = "the run ended by signal " + std::to_string(WTERMSIG(status)) +
                      (WTERMSIG(status) == SIGALRM ? " (it hung)" : "");
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    process.failure = "the run exited with status " + std::to_string(WEXITSTATUS(status));
  } else {
    process.exited = true;
  }
  return process;
}

}  // namespace mogurappa::test_support
