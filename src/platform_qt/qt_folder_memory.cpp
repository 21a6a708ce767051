// SPDX-License-Identifier: MIT
#include "platform_qt/qt_folder_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace mogurappa {
namespace {

constexpr char kKey[] = "dialogs/lastFolder";

// Named here, not taken from the application object, so that the command line (which makes
// none) and the window share one place.
QSettings Preferences() {
  return QSettings(QStringLiteral("mogurappa"), QStringLiteral("mogurappa"));
}

}  // namespace

std::u16string QtFolderMemory::RememberedFolder() {
  const QString remembered = Preferences().value(QLatin1String(kKey)).toString();
  const QString folder =
      !remembered.isEmpty() && QFileInfo(remembered).isDir() ? remembered : FirstDialogFolder();
  return QDir::toNativeSeparators(folder).toStdU16String();
}

void QtFolderMemory::RememberFolder(std::u16string_view folder) {
  QSettings preferences = Preferences();
  preferences.setValue(QLatin1String(kKey), QString::fromStdU16String(std::u16string(folder)));
  preferences.sync();
}

}  // namespace mogurappa
