// Program start: the application, Qt's own dialogs in Japanese, and the window.
#include <QApplication>

#include "app/display_check.h"
#include "app/program_icon.h"
#include "platform/output_folder.h"
#include "platform/program_folder.h"
#include "platform/qt_services.h"
#include "ui/form1.h"
#include "ui/japanese.h"
#include "ui/window_font.h"

int main(int argc, char* argv[]) {
  // Qt aborts without a display; say what to do instead.
  if (!mogurappa::EnsureDisplay(argc, argv)) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("mogurappa"));
  QApplication::setWindowIcon(mogurappa::ProgramIcon());
  // Lets a Wayland desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(MOGURAPPA_APP_ID));

  mogurappa::InstallJapaneseTranslations(app);
  mogurappa::UseJapaneseUiFamily();

  mogurappa::QtMessageService messages;
  mogurappa::QtFileDialogService file_dialogs;
  mogurappa::QtViewerService viewer(messages);
  mogurappa::ExecutableFolderService executable_folder;
  mogurappa::OutputFolderLocator output_folder(executable_folder);
  mogurappa::Form1 window({messages, file_dialogs, viewer, output_folder});
  messages.SetParent(&window);
  file_dialogs.SetParent(&window);
  window.show();
  return QApplication::exec();
}
