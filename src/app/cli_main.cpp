// The program as built without the window (a build of the cores alone, such as the Windows cross
// build): the commands of its command line, so that they are tested on every platform.
#include "app/command_line.h"
#include "platform/console.h"

int main(int argc, char* argv[]) {
  const std::vector<std::u16string> arguments = mogurappa::CommandLineArguments(argc, argv);
  if (!mogurappa::WantsCommandWithoutWindow(arguments)) {
    mogurappa::WriteStandardStream(
        mogurappa::StandardStream::kError,
        u"mogurappa: このビルドにはウィンドウがありません。--help で使い方を表示します。\r\n"
        u"mogurappa: this build has no window. Run mogurappa --help for the usage.\r\n");
    return mogurappa::kExitNoticeOrUsage;
  }
  return mogurappa::RunCommandWithoutWindow(arguments);
}
