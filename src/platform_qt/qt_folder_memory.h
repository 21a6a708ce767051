// SPDX-License-Identifier: MIT

// The folder of the file chosen last, kept in the user's preferences for this program (QSettings
// in the platform's usual place), so that the next run's first dialog opens there.
#pragma once

#include <QString>

#include "platform/services.h"

namespace mogurappa {

// The folder the first dialog opens in while none is remembered (or the remembered one is gone):
// the user's documents on Windows, the home folder elsewhere. Never the current folder, which is
// the program's own when it was started from its icon.
QString FirstDialogFolder();

class QtFolderMemory : public FolderMemory {
 public:
  // The remembered folder while it is there; FirstDialogFolder() otherwise.
  std::u16string RememberedFolder() override;
  void RememberFolder(std::u16string_view folder) override;
};

}  // namespace mogurappa
