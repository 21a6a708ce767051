// SPDX-License-Identifier: MIT

// Before the window system starts: whether the window can be shown at all, and if not, a plain
// explanation instead of the toolkit's abort.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mogurappa {

// What the check looks at, so that each case can be tried without changing the process.
struct DisplayQuery {
  std::function<std::optional<std::string>(const char* name)> environment;
  std::vector<std::string> arguments;  // the command line, program name first
  // Whether an X server accepts a connection at that display ("" when the name is not set).
  std::function<bool(const std::string& display)> x_server_answers;
  // Whether a Wayland compositor listens on that socket (a full path).
  std::function<bool(const std::string& socket)> wayland_answers;
};

// Empty when the window can be shown; otherwise why not and what to do, in Japanese and then in
// English. Platforms that need no display (offscreen, vnc, ...) always pass.
std::string DisplayProblem(const DisplayQuery& query);

// The check on this process; on a failure the explanation goes to stderr and the result is
// false, and the program should end with status 1. Always true where no display is needed.
bool EnsureDisplay(int argc, char** argv);

}  // namespace mogurappa
