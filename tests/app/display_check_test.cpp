// SPDX-License-Identifier: MIT
#include "app/display_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "support/printing.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#endif

namespace mogurappa {
namespace {

using ::testing::HasSubstr;

// One row of the table: a made-up environment, command line and set of answering servers go in,
// the verdict and a fragment of the explanation come out. No real display takes part.
struct QueryCase {
  const char* name;
  std::map<std::string, std::string> environment;
  std::vector<std::string> arguments;  // after the program's name
  // One list serves both kinds of server and is matched as whole strings, so X entries read ":3"
  // and Wayland entries are full socket paths.
  std::vector<std::string> answering;  // the X displays and Wayland sockets that answer
  bool shows;                          // whether the window can be shown
  // Looked for only when shows is false; rows that can show the window leave it empty.
  std::string explanation_names;       // what a failure's explanation names
};

class DisplayProblems : public ::testing::TestWithParam<QueryCase> {};

TEST_P(DisplayProblems, FollowThePlatformQtWouldUse) {
  const QueryCase& c = GetParam();
  DisplayQuery query;
  // An unset variable (nullopt) and one set to "" stay distinct here. EmptyDisplayIsNone relies on
  // that: its list even lets the server "" answer, so code that took an empty DISPLAY for a name
  // would wrongly report success.
  query.environment = [&](const char* name) -> std::optional<std::string> {
    const auto found = c.environment.find(name);
    if (found == c.environment.end()) return std::nullopt;
    return found->second;
  };
  // The program's name comes first, as in argv, so a row lists only what follows it.
  query.arguments = {"mogurappa"};
  query.arguments.insert(query.arguments.end(), c.arguments.begin(), c.arguments.end());
  const auto answers = [&](const std::string& where) {
    return std::find(c.answering.begin(), c.answering.end(), where) != c.answering.end();
  };
  query.x_server_answers = answers;
  query.wayland_answers = answers;
  // An empty result means that the window can be shown; otherwise the text is the explanation
  // itself.
  const std::string problem = DisplayProblem(query);
  if (c.shows) {
    EXPECT_EQ(problem, "");
  } else {
    EXPECT_THAT(problem, HasSubstr("もぐらっぱ: "));
    EXPECT_THAT(problem, HasSubstr(c.explanation_names));
    EXPECT_THAT(problem, HasSubstr("QT_QPA_PLATFORM=vnc:size=990x702 mogurappa"));
  }
}

// The Wayland rows cover how the socket is found: "wayland-1" with the runtime folder /run/user/7
// asks for /run/user/7/wayland-1, and with no name set the default is wayland-0. WAYLAND_SOCKET
// passes although nothing answers. In "wayland;xcb" the first choice is silent and :3 answers, so
// the list as a whole succeeds.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayProblems,
    ::testing::Values(
        QueryCase{"NothingSet", {}, {}, {}, false, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        QueryCase{"XServerAnswers", {{"DISPLAY", ":3"}}, {}, {":3"}, true, ""},
        QueryCase{"XServerSilent", {{"DISPLAY", ":99"}}, {}, {}, false, "DISPLAY=:99"},
        QueryCase{"EmptyDisplayIsNone", {{"DISPLAY", ""}}, {}, {""}, false, "neither"},
        QueryCase{"XChosenWithoutDisplay",
                  {{"QT_QPA_PLATFORM", "xcb"}},
                  {},
                  {},
                  false,
                  "(DISPLAY is not set)"},
        QueryCase{"DisplayArgumentFirst",
                  {{"DISPLAY", ":3"}},
                  {"-display", ":7"},
                  {":3"},
                  false,
                  "DISPLAY=:7"},
        QueryCase{"OffscreenNeedsNone", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, {}, true, ""},
        QueryCase{
            "VncWithOptionsNeedsNone", {{"QT_QPA_PLATFORM", "vnc:size=990x702"}}, {}, {}, true, ""},
        QueryCase{"PlatformArgumentFirst",
                  {{"QT_QPA_PLATFORM", "xcb"}},
                  {"-platform", "offscreen"},
                  {},
                  true,
                  ""},
        QueryCase{"XChosenButOnlyWaylandAnswers",
                  {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "/run/w"}},
                  {},
                  {"/run/w"},
                  false,
                  "(DISPLAY is not set)"},
        QueryCase{"WaylandSocketInTheRuntimeFolder",
                  {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
                  {},
                  {"/run/user/7/wayland-1"},
                  true,
                  ""},
        QueryCase{"WaylandChosenTakesTheDefaultSocket",
                  {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
                  {},
                  {"/run/user/7/wayland-0"},
                  true,
                  ""},
        QueryCase{"WaylandSilent",
                  {{"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_RUNTIME_DIR", "/run/user/7"}},
                  {},
                  {},
                  false,
                  "WAYLAND_DISPLAY=wayland-1"},
        QueryCase{"WaylandHandedOver",
                  {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_SOCKET", "3"}},
                  {},
                  {},
                  true,
                  ""},
        QueryCase{"ListFallsBackToX",
                  {{"QT_QPA_PLATFORM", "wayland;xcb"},
                   {"DISPLAY", ":3"},
                   {"XDG_RUNTIME_DIR", "/run/user/7"}},
                  {},
                  {":3"},
                  true,
                  ""}),
    test_support::CaseName());

#ifndef _WIN32
// The real program, as a user starts it: status 1 and the explanation, never Qt's abort.
struct ProgramRun {
  // Stays false when the pipe or the spawn fails as well as after death by a signal, so callers
  // must check it before they use status.
  bool exited = false;
  int status = -1;
  int signal = 0;
  std::string errors;
};

// Starts the program with exactly the given environment, nothing inherited, collects its standard
// error until the stream ends, then reaps it.
ProgramRun RunProgram(const std::vector<std::string>& environment) {
  std::vector<char*> envp;
  // The pointers refer to the caller's strings, which must stay unchanged until the spawn; the
  // const_cast only satisfies the signature of posix_spawn.
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(MOGURAPPA_PROGRAM), nullptr};
  int errors[2];
  ProgramRun run;
  if (::pipe(errors) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard error becomes the pipe's write end; its standard output stays that of the
  // test.
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, errors[0]);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, MOGURAPPA_PROGRAM, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(errors[1]);
  if (spawned != 0) {
    ::close(errors[0]);
    return run;
  }
  // Not a speed check: a program that shows a window after all would otherwise hang the suite.
  std::thread guard([child] {
    // 600 rounds of 100 ms give the child about a minute before SIGKILL. Signal 0 only asks
    // whether the process exists, and an ended child still does until waitpid reaps it.
    for (int i = 0; i < 600; ++i) {
      if (::kill(child, 0) != 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(child, SIGKILL);
  });
  char buffer[4096];
  // The read ends only when no write end is left open, which is why the parent closes its own copy
  // first. Emptying the pipe before waitpid also keeps a talkative child from blocking on a full
  // pipe.
  for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;) run.errors.append(buffer, n);
  ::close(errors[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Must follow waitpid: before the child is reaped the guard still sees it and would run its full
  // minute. Here it notices within about 100 ms.
  guard.join();
  run.exited = WIFEXITED(status);
  run.status = run.exited ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

// A display number no X server uses: neither its socket nor its lock file is there. High and
// random, so that another server starting meanwhile (they take the lowest free) does not take it.
std::string UnusedDisplay() {
  std::mt19937 random(std::random_device{}());
  for (;;) {
    // Numbers run from 5000 to 9999; a remainder of 234 gives 5234, checked as
    // /tmp/.X11-unix/X5234 and /tmp/.X5234-lock and returned as ":5234".
    const int n = 5000 + static_cast<int>(random() % 5000);
    struct stat info;
    if (::stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &info) != 0 &&
        ::stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &info) != 0) {
      return ":" + std::to_string(n);
    }
  }
}

struct ProgramCase {
  const char* name;
  std::vector<std::string> environment;  // added to PATH and HOME; %D is an unused display
  std::string names;                     // what the Japanese explanation names
};

class ProgramWithoutDisplay : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramWithoutDisplay, ExplainsInJapaneseThenEnglishAndEndsWithStatusOne) {
  const ProgramCase& c = GetParam();
  const std::string display = UnusedDisplay();
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=/nonexistent",
                                          "LANG=C.UTF-8"};
  // Copied by value, so that filling in %D leaves the shared parameter alone. With :5234,
  // "DISPLAY=%D" becomes "DISPLAY=:5234"; the expected text below gets the same number.
  for (std::string entry : c.environment) {
    if (const auto at = entry.find("%D"); at != std::string::npos) entry.replace(at, 2, display);
    environment.push_back(entry);
  }
  std::string names = c.names;
  if (const auto at = names.find("%D"); at != std::string::npos) names.replace(at, 2, display);
  const ProgramRun run = RunProgram(environment);
  // A child stopped by the guard fails here with SIGKILL's number, and its output is printed to
  // show how far it came.
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.errors;
  EXPECT_EQ(run.status, 1);
  const std::size_t japanese = run.errors.find("もぐらっぱ: ");
  const std::size_t english = run.errors.find("mogurappa: ");
  ASSERT_NE(japanese, std::string::npos) << run.errors;
  ASSERT_NE(english, std::string::npos) << run.errors;
  EXPECT_LT(japanese, english);
  // Only the stretch between the two prefixes is searched, so a name found just in the English
  // half does not count.
  EXPECT_THAT(run.errors.substr(japanese, english - japanese), HasSubstr(names));
  // The word belongs to Qt's own message about a platform plugin that fails to load; its absence
  // shows that the program ended before Qt gave up.
  EXPECT_THAT(run.errors, ::testing::Not(HasSubstr("Reinstalling")));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, ProgramWithoutDisplay,
    ::testing::Values(
        ProgramCase{"NoDisplaySet", {}, "DISPLAY も WAYLAND_DISPLAY も"},
        ProgramCase{"DisplaySetButNoServer", {"DISPLAY=%D"}, "DISPLAY=%D"},
        ProgramCase{"XChosenButNoServer", {"DISPLAY=%D", "QT_QPA_PLATFORM=xcb"}, "DISPLAY=%D"},
        ProgramCase{"WaylandSessionWithoutCompositor",
                    {"WAYLAND_DISPLAY=wayland-9", "XDG_RUNTIME_DIR=/nonexistent",
                     "XDG_SESSION_TYPE=wayland"},
                    "WAYLAND_DISPLAY=wayland-9"}),
    test_support::CaseName());
#endif

}  // namespace
}  // namespace mogurappa
