// SPDX-License-Identifier: MIT
#include "program_icon.h"

namespace mogurappa {

// Gathers one PNG resource for each size in kProgramIconSizes, such as mogurappa-16.png for 16.
QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : kProgramIconSizes) {
    icon.addFile(QStringLiteral(":/icons/mogurappa-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace mogurappa
