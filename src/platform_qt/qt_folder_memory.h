// SPDX-License-Identifier: MIT

// The folder of the file chosen last, kept in the user's preferences for this program (QSettings
// in the platform's usual place), so that the next run's first dialog opens there.
#pragma once

#include "platform/services.h"

namespace mogurappa {

class QtFolderMemory : public FolderMemory {
 public:
  std::u16string RememberedFolder() override;
  void RememberFolder(std::u16string_view folder) override;
};

}  // namespace mogurappa
