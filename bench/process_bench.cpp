// SPDX-License-Identifier: MIT

// Two commands timed as whole processes, in turns, in one sitting: a program and its floor. Each
// pair runs both, which one first alternating, so both meet the machine in the same state.
//
//   mogurappa_process_bench NAME PAIRS -- PROGRAM... -- FLOOR...
//
// Prints "NAME process_ms", "NAME floor_process_ms" (medians of the wall times), "NAME
// process_ratio" (the median of the pairs' ratios) and "NAME process_cpu_ms" (the median of the
// program's CPU time, user and system, of every thread).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Time {
  double wall_ms = 0;
  double cpu_ms = 0;
};

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; }

Time Run(const std::vector<char*>& argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The commands' output is not the measurement's.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "mogurappa_process_bench: %s failed\n", argv[0]);
    std::exit(1);
  }
  const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
  return {wall.count(), Ms(usage.ru_utime) + Ms(usage.ru_stime)};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: %s NAME PAIRS -- PROGRAM... -- FLOOR...\n", argv[0]);
    return 2;
  }
  const char* name = argv[1];
  const int pairs = std::max(1, std::atoi(argv[2]));
  std::vector<char*> program, floor;
  std::vector<char*>* into = &program;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0 && into == &program) {
      into = &floor;
      continue;
    }
    into->push_back(argv[i]);
  }
  program.push_back(nullptr);
  floor.push_back(nullptr);
  // One of each first, so that both have made their output once.
  Run(program);
  Run(floor);
  std::vector<double> wall, floor_wall, ratio, cpu;
  for (int i = 0; i < pairs; ++i) {
    Time a, b;
    if (i % 2 == 0) {
      a = Run(program);
      b = Run(floor);
    } else {
      b = Run(floor);
      a = Run(program);
    }
    wall.push_back(a.wall_ms);
    floor_wall.push_back(b.wall_ms);
    ratio.push_back(a.wall_ms / b.wall_ms);
    cpu.push_back(a.cpu_ms);
  }
  std::printf("%s process_ms %.3f\n", name, Median(wall));
  std::printf("%s floor_process_ms %.3f\n", name, Median(floor_wall));
  std::printf("%s process_ratio %.3f\n", name, Median(ratio));
  std::printf("%s process_cpu_ms %.3f\n", name, Median(cpu));
  return 0;
}
