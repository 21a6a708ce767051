// SPDX-License-Identifier: MIT
#include "platform_qt/qt_shared_dialog_state.h"

#include <QSettings>

namespace mogurappa {
namespace {

// Copies the dialog's group when constructed and puts it back when destroyed; where the shared
// place did not exist at all, it is removed whole instead.
constexpr char kGroup[] = "FileDialog";

QSettings Shared() { return QSettings(QSettings::UserScope, QStringLiteral("QtProject")); }

}  // namespace

QtSharedDialogState::QtSharedDialogState()
    : place_existed_(SharedDialogPlaceExists()), group_existed_(false) {
  if (!place_existed_) return;
  QSettings shared = Shared();
  // Asked before beginGroup, since childGroups lists only what lies under the current group.
  group_existed_ = shared.childGroups().contains(QLatin1String(kGroup));
  shared.beginGroup(QLatin1String(kGroup));
  for (const QString& key : shared.allKeys()) values_.insert(key, shared.value(key));
}

QtSharedDialogState::~QtSharedDialogState() {
  if (!place_existed_) {
    RemoveSharedDialogPlace();
    return;
  }
  QSettings shared = Shared();
  // Cleared first, or keys the dialog added would stay beside the ones written back.
  shared.remove(QLatin1String(kGroup));
  if (group_existed_) {
    shared.beginGroup(QLatin1String(kGroup));
    for (auto it = values_.cbegin(); it != values_.cend(); ++it) shared.setValue(it.key(), *it);
    shared.endGroup();
  }
  shared.sync();
}

}  // namespace mogurappa
