// SPDX-License-Identifier: MIT

// What the choice of the output folder asks of each system: output_folder_win.cpp and
// output_folder_posix.cpp.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace mogurappa {

// The folder under which programs keep the user's data; nullopt when there is no telling.
std::optional<std::filesystem::path> UserDataRoot();

// The reason a folder could not be made, for a message.
std::u16string FolderFailureReason(const std::error_code& ec);

// Folder names compare as the file system compares them: without case on Windows.
bool SameFolderName(const std::filesystem::path& a, const std::filesystem::path& b);

// True when what an installer lays out is found at folder, resolved and without a trailing
// separator.
bool HasInstallersMark(const std::filesystem::path& folder);

}  // namespace mogurappa
