// SPDX-License-Identifier: MIT

// Where the output file goes: the program's own folder while it can be written (a copy built or
// unpacked anywhere), otherwise the user's own data folder for this program. An installed copy
// never writes beside itself, whoever runs it: its folder belongs to what installed it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services.h"

namespace mogurappa {

// The user's application-data folder for this program, which may not exist yet; nullopt when
// there is no telling. POSIX: $XDG_DATA_HOME/mogurappa, or ~/.local/share/mogurappa; Windows:
// %LOCALAPPDATA%\mogurappa.
std::optional<std::filesystem::path> UserDataFolder();

// True when a new file can be created in folder right now, found out by creating a uniquely
// named file there the way the output file is written, and removing it again.
bool FolderTakesNewFiles(const std::filesystem::path& folder);

// The folders installed programs live in. Linux: /usr and /opt; Windows: the Program Files
// folders.
std::vector<std::filesystem::path> SystemFolders();

// True when the program in folder was installed, wherever to, as it finds out when it runs.
// Linux: folder is a bin folder with the program's menu entry in ../share/applications, which is
// what `cmake --install` lays out under any prefix. Windows: the installer's uninstaller lies
// beside the program.
bool HasInstalledLayout(const std::filesystem::path& folder);

// True when folder is one of roots or lies anywhere below one.
bool IsInsideAny(const std::filesystem::path& folder,
                 const std::vector<std::filesystem::path>& roots);

class OutputFolderLocator : public OutputFolderService {
 public:
  explicit OutputFolderLocator(ProgramFolderService& program_folder,
                               std::vector<std::filesystem::path> system_folders = SystemFolders())
      : program_folder_(program_folder), system_folders_(std::move(system_folders)) {}

  // The program's folder if it is no system folder, not installed and takes new files; else the
  // user's data folder, created when it is missing.
  std::optional<std::filesystem::path> OutputFolder() override;
  const std::u16string& error() const override { return error_; }

 private:
  ProgramFolderService& program_folder_;
  std::vector<std::filesystem::path> system_folders_;
  std::u16string error_;
};

}  // namespace mogurappa
