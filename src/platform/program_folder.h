// SPDX-License-Identifier: MIT

// Where the running program's executable lives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "services.h"

namespace mogurappa {

class ExecutableFolderService : public ProgramFolderService {
 public:
  std::optional<std::filesystem::path> ProgramFolder() override;
  const std::u16string& error() const override { return error_; }

 private:
  std::u16string error_;
};

}  // namespace mogurappa
