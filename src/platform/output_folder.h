// Where the output file goes: the program's own folder while it can be written (a copy unpacked
// anywhere), otherwise the user's own data folder for this program (an installed copy).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "services.h"

namespace mogurappa {

// The user's application-data folder for this program; it may not exist yet. POSIX:
// $XDG_DATA_HOME/mogurappa, or ~/.local/share/mogurappa; Windows: %LOCALAPPDATA%\mogurappa.
std::optional<std::filesystem::path> UserDataFolder(std::u16string& error);

// True when a new file can be created in folder right now, found out by creating a uniquely
// named file there the way the output file is written, and removing it again.
bool FolderTakesNewFiles(const std::filesystem::path& folder);

class OutputFolderService : public ProgramFolderService {
 public:
  explicit OutputFolderService(ProgramFolderService& program_folder)
      : program_folder_(program_folder) {}
  // The program's folder if it takes new files; else the user's data folder, created when it is
  // missing. nullopt with error set when neither can be had.
  std::optional<std::filesystem::path> ProgramFolder(std::u16string& error) override;

 private:
  ProgramFolderService& program_folder_;
};

}  // namespace mogurappa
