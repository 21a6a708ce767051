// Where the running program's executable lives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "services.h"

namespace mogurappa {

std::optional<std::filesystem::path> ExecutableFolder(std::u16string& error);

class ExecutableFolderService : public ProgramFolderService {
 public:
  std::optional<std::filesystem::path> ProgramFolder(std::u16string& error) override {
    return ExecutableFolder(error);
  }
};

}  // namespace mogurappa
