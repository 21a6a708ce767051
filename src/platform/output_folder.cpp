// SPDX-License-Identifier: MIT
#include "output_folder.h"

#include <system_error>

#include "file_io.h"
#include "output_folder_system.h"
#include "unicode.h"

namespace mogurappa {
namespace {

constexpr char kFolderName[] = "mogurappa";

std::filesystem::path Resolved(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
  return (ec ? path : resolved).lexically_normal();
}

}  // namespace

std::optional<std::filesystem::path> UserDataFolder() {
  std::optional<std::filesystem::path> root = UserDataRoot();
  if (!root) return std::nullopt;
  return *root / kFolderName;
}

bool FolderTakesNewFiles(const std::filesystem::path& folder) {
  // The output file is written as a new temporary file beside it and then renamed; both need
  // exactly what this probe does. Permission bits alone would say yes to root in a read-only
  // folder, and no to nothing on a read-only or immutable file system.
  OutputFile probe;
  const bool created = probe.AimAt(folder / ".mogurappa-probe") && probe.Open();
  probe.Abandon();
  return created;
}

bool HasInstalledLayout(const std::filesystem::path& folder) {
  std::filesystem::path resolved = Resolved(folder);
  // A trailing separator leaves an empty last element.
  if (resolved.filename().empty()) resolved = resolved.parent_path();
  return HasInstallersMark(resolved);
}

bool IsInsideAny(const std::filesystem::path& folder,
                 const std::vector<std::filesystem::path>& roots) {
  const std::filesystem::path inner = Resolved(folder);
  for (const std::filesystem::path& root : roots) {
    const std::filesystem::path outer = Resolved(root);
    auto i = inner.begin();
    auto o = outer.begin();
    for (; i != inner.end() && o != outer.end(); ++i, ++o) {
      if (!SameFolderName(*i, *o)) break;
    }
    // A trailing separator leaves an empty last element.
    while (o != outer.end() && o->empty()) ++o;
    if (o == outer.end()) return true;
  }
  return false;
}

std::optional<std::filesystem::path> OutputFolderLocator::OutputFolder() {
  error_.clear();
  const std::optional<std::filesystem::path> program = program_folder_.ProgramFolder();
  if (program && !IsInsideAny(*program, system_folders_) && !HasInstalledLayout(*program) &&
      FolderTakesNewFiles(*program)) {
    return program;
  }

  std::optional<std::filesystem::path> user = UserDataFolder();
  if (!user) {
    error_ = u"ユーザーのデータフォルダーがわかりません。";
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::create_directories(*user, ec);
  if (ec) {
    error_ = u"出力先のフォルダー「" + DisplayPath(*user) + u"」を作成できませんでした（" +
             FolderFailureReason(ec) + u"）";
    return std::nullopt;
  }
  return user;
}

}  // namespace mogurappa
