// SPDX-License-Identifier: MIT

// Program start: the commands that need no window, or the application, Qt's own dialogs in
// Japanese, and the window with the file it was given.
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "app/display_check.h"
#include "app/program_icon.h"
#include "cli/command_line.h"
#include "cli/console.h"
#include "platform/output_folder.h"
#include "platform/program_folder.h"
#include "platform_qt/qt_folder_memory.h"
#include "platform_qt/qt_services.h"
#include "ui/form1.h"
#include "ui/japanese.h"
#include "ui/window_font.h"

namespace mogurappa {
namespace {

// Runs then once, soon after the window's first showing on the screen.
class FirstExposure : public QObject {
 public:
  FirstExposure(QWidget& window, std::function<void()> then)
      : QObject(&window), window_(window), then_(std::move(then)) {
    window.windowHandle()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && window_.windowHandle()->isExposed()) {
      watched->removeEventFilter(this);
      // After the events already queued, a move among them.
      QTimer::singleShot(0, &window_, then_);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& window_;
  std::function<void()> then_;
};

void WhenFirstExposed(QWidget& window, std::function<void()> then) {
  new FirstExposure(window, std::move(then));
}

}  // namespace
}  // namespace mogurappa

int main(int argc, char* argv[]) {
  // Before anything of the window system is made: these commands need no display.
  const std::vector<std::u16string> raw_arguments = mogurappa::CommandLineArguments(argc, argv);
  if (mogurappa::WantsCommandWithoutWindow(raw_arguments)) {
    return mogurappa::RunCommandWithoutWindow(raw_arguments);
  }

  // A usage error comes first, display or none: over ssh a typing slip is no matter of displays.
  const mogurappa::CommandLine early =
      mogurappa::ParseCommandLine(mogurappa::WithoutToolkitOptions(raw_arguments));
  if (early.kind == mogurappa::CommandLine::Kind::kUsageError) {
    return mogurappa::ReportUsageError(early);
  }
  // Qt aborts without a display; say what to do instead.
  if (!mogurappa::EnsureDisplay(argc, argv)) return 1;
  mogurappa::UseJapaneseSystemLocale();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("mogurappa"));
  QApplication::setWindowIcon(mogurappa::ProgramIcon());
  // Lets a Wayland desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(MOGURAPPA_APP_ID));

  // Qt has taken out the options it knows (-platform and the like); the rest are the window's.
  std::vector<std::u16string> arguments;
  const QStringList qt_arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < qt_arguments.size(); ++i) {
    arguments.push_back(qt_arguments[i].toStdU16String());
  }
  const mogurappa::CommandLine command_line = mogurappa::ParseCommandLine(arguments);
  if (command_line.kind != mogurappa::CommandLine::Kind::kWindow) {
    return mogurappa::ReportUsageError(command_line);
  }

  mogurappa::InstallJapaneseTranslations(app);
  mogurappa::KeepMessageBoxTitlesWhole(app);
  mogurappa::UseJapaneseUiFamily();

  mogurappa::QtMessageService messages;
  mogurappa::QtFileDialogService file_dialogs;
  const std::unique_ptr<mogurappa::ViewerService> viewer = mogurappa::WindowViewer(messages);
  mogurappa::ExecutableFolderService executable_folder;
  mogurappa::OutputFolderLocator output_folder(executable_folder);
  mogurappa::QtFolderMemory folder_memory;
  mogurappa::Form1 window({messages, file_dialogs, *viewer, output_folder});
  window.dlgMain().SetFolderMemory(&folder_memory);
  messages.SetParent(&window);
  file_dialogs.SetParent(&window);
  window.show();
  if (!command_line.files.empty()) {
    // Once the window is on the screen where the window manager put it (an X window manager
    // moves it when it frames it, before it first shows it): a warning about the file is centred
    // over the window, not over the place the window was made at.
    mogurappa::WhenFirstExposed(
        window, [&window, file = command_line.files.front()] { window.OpenFile(file); });
  }
  return QApplication::exec();
}
