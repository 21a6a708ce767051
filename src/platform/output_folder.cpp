#include "output_folder.h"

#include <cstdlib>
#include <system_error>

#include "file_io.h"
#include "system_reason.h"
#include "text_file.h"
#include "unicode.h"

#ifdef _WIN32
#include <windows.h>
#else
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

// Folder names compare as the file system compares them: without case on Windows.
bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
#ifdef _WIN32
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
#else
  return a == b;
#endif
}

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
  FileReplacement probe(folder / ".mogurappa-probe");
  const bool created = probe.Begin();
  probe.Abandon();
  return created;
}

std::vector<std::filesystem::path> SystemFolders() {
  std::vector<std::filesystem::path> folders;
#ifdef _WIN32
  for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
    const wchar_t* value = _wgetenv(name);
    if (value != nullptr && *value != L'\0') folders.emplace_back(value);
  }
#else
  folders = {"/usr", "/opt"};
#endif
  return folders;
}

bool HasInstalledLayout(const std::filesystem::path& folder) {
  std::filesystem::path resolved = Resolved(folder);
  // A trailing separator leaves an empty last element.
  if (resolved.filename().empty()) resolved = resolved.parent_path();
#ifdef _WIN32
  // The uninstaller rather than the installer's registry entry: it lies in the very folder it
  // removes, so a copy unpacked or copied elsewhere never counts, and /D= folders do.
  return IsRegularFile(resolved / MOGURAPPA_WINDOWS_UNINSTALLER);
#else
  // The prefix is not known when the program is built: the same build is installed under
  // /usr/local, ~/.local or a package's staging folder.
  return resolved.filename() == "bin" &&
         IsRegularFile(resolved.parent_path() / "share" / "applications" /
                       MOGURAPPA_APP_ID ".desktop");
#endif
}

bool IsInsideAny(const std::filesystem::path& folder,
                 const std::vector<std::filesystem::path>& roots) {
  const std::filesystem::path inner = Resolved(folder);
  for (const std::filesystem::path& root : roots) {
    const std::filesystem::path outer = Resolved(root);
    auto i = inner.begin();
    auto o = outer.begin();
    for (; i != inner.end() && o != outer.end(); ++i, ++o) {
      if (!SameName(*i, *o)) break;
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
             Reason(ec) + u"）";
    return std::nullopt;
  }
  return user;
}

}  // namespace mogurappa
