// SPDX-License-Identifier: MIT

// The program's command line: which files the window opens at start, and the commands that run
// without a window (--generate, --help, --version).
#pragma once

#include <string>
#include <vector>

#include "generation/generation_run.h"
#include "platform/services.h"

namespace mogurappa {

struct CommandLine {
  enum class Kind { kWindow, kGenerate, kHelp, kVersion, kUsageError };
  Kind kind = Kind::kWindow;
  std::vector<std::u16string> files;  // kWindow: at most one, opened at start
  std::u16string settings;            // kGenerate
  std::u16string output;              // kGenerate: empty for tmp.txt in the output folder
  bool open = false;                  // kGenerate
  OutputEncoding encoding = kPlatformOutputEncoding;  // kGenerate
  std::u16string error;                               // kUsageError
};

// True when the arguments ask for a command that runs without a window. Looked at before anything
// of the window system is made, since those commands need no display; the window's own
// arguments are parsed once the toolkit has taken out the options it knows.
bool WantsCommandWithoutWindow(const std::vector<std::u16string>& arguments);

CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments);

// The arguments without the options that the window system takes for itself (-platform X,
// -style=X, --display X and the like), so that a usage error is found before the window system is
// started, which needs a display.
std::vector<std::u16string> WithoutToolkitOptions(const std::vector<std::u16string>& arguments);

// The exit statuses of the commands.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitWarning = 1;
inline constexpr int kExitNoticeOrUsage = 2;

// Messages on the standard error stream, in the words the window's boxes use.
class StreamMessageService : public MessageService {
 public:
  bool ShowMessage(MessageKind kind, std::u16string_view text) override;
};

struct CommandServices {
  MessageService& messages;
  ViewerService& viewer;  // only with --open
  OutputFolderService& output_folder;
};

// Runs a command that needs no window and gives the program's exit status. Output goes to the
// standard streams; messages to the message service.
int RunCommand(const CommandLine& command, CommandServices& services);

// The usage error of a window's command line, on the standard error stream; the exit status.
int ReportUsageError(const CommandLine& command);

// The name the texts give the program: "mogurappa" unless the console program says otherwise.
void SetProgramName(std::u16string name);
// The usage error of a command line that names no command, for the console program.
CommandLine NoCommandError();
// What the console program says instead when it was started with no console to come back to
// (double-clicked in Explorer): what it is for and which program has the window.
std::u16string ConsoleProgramNotice();

// RunCommand with the real services: messages on the standard error stream, the system's
// viewer, and the output folder the window uses.
int RunCommandWithoutWindow(const std::vector<std::u16string>& arguments);

// Help and version texts, Japanese first, then English.
std::u16string HelpText();
std::u16string VersionText();

}  // namespace mogurappa
