// SPDX-License-Identifier: MIT

// mogurappa-cli, the console program: the commands that run without a window (--generate,
// --help, --version), without Qt, for scripts and batch files. On Windows it is a console
// program, so cmd and PowerShell wait for it and see its exit status.
#include "cli/command_line.h"
#include "cli/console.h"

int main(int argc, char* argv[]) {
  mogurappa::SetProgramName(u"mogurappa-cli");
  const std::vector<std::u16string> arguments = mogurappa::CommandLineArguments(argc, argv);
  // A file alone, or nothing, would open the window; there is none here.
  if (mogurappa::ParseCommandLine(arguments).kind == mogurappa::CommandLine::Kind::kWindow) {
    // Double-clicked (or a file dropped on it): its console would close before the usage error
    // could be read.
    if (mogurappa::OwnsConsoleAlone()) {
      mogurappa::WriteStandardStream(mogurappa::StandardStream::kOutput,
                                     mogurappa::ConsoleProgramNotice());
      mogurappa::WaitForKey();
      return mogurappa::kExitNoticeOrUsage;
    }
    return mogurappa::ReportUsageError(mogurappa::NoCommandError());
  }
  return mogurappa::RunCommandWithoutWindow(arguments);
}
