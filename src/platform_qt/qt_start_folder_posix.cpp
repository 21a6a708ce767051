// SPDX-License-Identifier: MIT
#include <QDir>

#include "platform_qt/qt_folder_memory.h"

namespace mogurappa {

// The home folder: a documents folder is a desktop's choice, and many systems have none.
QString FirstDialogFolder() { return QDir::homePath(); }

}  // namespace mogurappa
