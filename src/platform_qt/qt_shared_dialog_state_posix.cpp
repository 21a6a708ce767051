// SPDX-License-Identifier: MIT
#include <QFile>
#include <QSettings>

#include "platform_qt/qt_shared_dialog_state.h"

namespace mogurappa {
namespace {

// QSettings itself names the file, so the check and the removal act on the one that holds the
// shared state.
QString SharedFile() {
  return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
}

}  // namespace

bool SharedDialogPlaceExists() { return QFile::exists(SharedFile()); }

void RemoveSharedDialogPlace() { QFile::remove(SharedFile()); }

}  // namespace mogurappa
