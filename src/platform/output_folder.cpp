#include "output_folder.h"

#include <cstdlib>
#include <system_error>

#include "system_reason.h"
#include "text_file.h"
#include "unicode.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace mogurappa {
namespace {

constexpr char kFolderName[] = "mogurappa";

#ifdef _WIN32

std::optional<std::filesystem::path> UserDataRoot() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return std::nullopt;
  return std::filesystem::path(local);
}

std::u16string Reason(const std::error_code& ec) {
  // The system's own text comes in the ANSI code page here; the number is enough to look it up.
  return u"エラー " + Utf8ToUtf16(std::to_string(ec.value()));
}

#else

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

std::u16string Reason(const std::error_code& ec) {
  return SystemReason(static_cast<unsigned long>(ec.value()));
}

#endif

}  // namespace

std::optional<std::filesystem::path> UserDataFolder(std::u16string& error) {
  std::optional<std::filesystem::path> root = UserDataRoot();
  if (!root) {
    error = u"ユーザーのデータフォルダーがわかりません。";
    return std::nullopt;
  }
  return *root / kFolderName;
}

bool FolderTakesNewFiles(const std::filesystem::path& folder) {
  // The output file is written as a new temporary file beside it and then renamed; both need
  // exactly what this probe does. Permission bits alone would say yes to root in a read-only
  // folder, and no to nothing on a read-only or immutable file system.
  FileReplacement probe(folder / ".mogurappa-probe");
  const bool created = probe.Begin();
  probe.Abandon();
  return created;
}

std::optional<std::filesystem::path> OutputFolderService::ProgramFolder(std::u16string& error) {
  std::u16string program_error;
  const std::optional<std::filesystem::path> program = program_folder_.ProgramFolder(program_error);
  if (program && FolderTakesNewFiles(*program)) return program;

  std::optional<std::filesystem::path> user = UserDataFolder(error);
  if (!user) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(*user, ec);
  if (ec) {
    error = u"出力先のフォルダー「" + DisplayPath(*user) + u"」を作成できませんでした（" +
            Reason(ec) + u"）";
    return std::nullopt;
  }
  return user;
}

}  // namespace mogurappa
