// SPDX-License-Identifier: MIT
#include <QSettings>

#include "platform_qt/qt_shared_dialog_state.h"

namespace mogurappa {
namespace {

// Under HKEY_CURRENT_USER\Software\QtProject, beside the keys of Qt's own tools.
constexpr char kSoftware[] = "HKEY_CURRENT_USER\\Software";
constexpr char kQtProject[] = "QtProject";
constexpr char kDefaults[] = "OrganizationDefaults";

QString QtProjectKey() {
  return QLatin1String(kSoftware) + QLatin1Char('\\') + QLatin1String(kQtProject);
}

// Opening a key for writing makes it, so each is opened only once its parent is known to hold it.
bool QtProjectExists() {
  return QSettings(QLatin1String(kSoftware), QSettings::NativeFormat)
      .childGroups()
      .contains(QLatin1String(kQtProject), Qt::CaseInsensitive);
}

}  // namespace

bool SharedDialogPlaceExists() {
  return QtProjectExists() && QSettings(QtProjectKey(), QSettings::NativeFormat)
                                  .childGroups()
                                  .contains(QLatin1String(kDefaults), Qt::CaseInsensitive);
}

// The key of the defaults, and QtProject too once nothing else is in it.
void RemoveSharedDialogPlace() {
  if (!QtProjectExists()) return;
  bool empty = false;
  {
    QSettings qt_project(QtProjectKey(), QSettings::NativeFormat);
    qt_project.remove(QLatin1String(kDefaults));
    qt_project.sync();
    empty = qt_project.childGroups().isEmpty() && qt_project.childKeys().isEmpty();
  }
  if (empty) {
    QSettings software(QLatin1String(kSoftware), QSettings::NativeFormat);
    software.remove(QLatin1String(kQtProject));
    software.sync();
  }
}

}  // namespace mogurappa
