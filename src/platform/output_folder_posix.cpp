// SPDX-License-Identifier: MIT
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "file_io.h"
#include "output_folder.h"
#include "output_folder_system.h"
#include "system_reason.h"

namespace mogurappa {

std::optional<std::filesystem::path> UserDataRoot() {
  // A relative XDG_DATA_HOME is invalid and to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* user = ::getpwuid(::getuid());
    if (user == nullptr || user->pw_dir == nullptr || user->pw_dir[0] == '\0') return std::nullopt;
    home = user->pw_dir;
  }
  return std::filesystem::path(home) / ".local" / "share";
}

std::u16string FolderFailureReason(const std::error_code& ec) {
  return SystemReason(static_cast<unsigned long>(ec.value()));
}

bool SameFolderName(const std::filesystem::path& a, const std::filesystem::path& b) {
  return a == b;
}

std::vector<std::filesystem::path> SystemFolders() { return {"/usr", "/opt"}; }

bool HasInstallersMark(const std::filesystem::path& folder) {
  // The prefix is not known when the program is built: the same build is installed under
  // /usr/local, ~/.local or a package's staging folder.
  return folder.filename() == "bin" && IsRegularFile(folder.parent_path() / "share" /
                                                     "applications" / MOGURAPPA_APP_ID ".desktop");
}

}  // namespace mogurappa
