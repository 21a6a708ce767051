// SPDX-License-Identifier: MIT
#include <QSettings>

#include "platform_qt/qt_shared_dialog_state.h"

namespace mogurappa {
namespace {

constexpr char kSoftware[] = "HKEY_CURRENT_USER\\Software";
constexpr char kKey[] = "QtProject";

}  // namespace

bool SharedDialogPlaceExists() {
  return QSettings(QLatin1String(kSoftware), QSettings::NativeFormat)
      .childGroups()
      .contains(QLatin1String(kKey), Qt::CaseInsensitive);
}

// The whole key, OrganizationDefaults and all: nothing of it was there before the dialog.
void RemoveSharedDialogPlace() {
  QSettings software(QLatin1String(kSoftware), QSettings::NativeFormat);
  software.remove(QLatin1String(kKey));
  software.sync();
}

}  // namespace mogurappa
