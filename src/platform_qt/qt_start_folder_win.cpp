// SPDX-License-Identifier: MIT
#include <QStandardPaths>

#include "platform_qt/qt_folder_memory.h"

namespace mogurappa {

// Where Windows users keep their files, and where the system's own programs save first.
QString FirstDialogFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace mogurappa
