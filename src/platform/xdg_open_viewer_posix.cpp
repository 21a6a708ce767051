#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>

#include "unicode.h"
#include "xdg_open_viewer.h"

extern char** environ;

namespace mogurappa {

bool XdgOpenViewer::OpenInViewer(const std::filesystem::path& file) {
  // Worded as the window's viewer words them.
  const std::u16string name = Utf8ToUtf16(opener_);
  const auto fail = [&](const std::u16string& why) {
    error_ = QuotedPath(file) + u"を開くテキストエディターを起動できませんでした（" + why + u"）";
    return false;
  };
  // An argument list, never a shell: the path may hold anything a file name can.
  std::string path = file.native();
  char* argv[] = {opener_.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int spawn_error = ::posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv, environ);
  if (spawn_error == ENOENT) return fail(name + u"が見つかりません");
  if (spawn_error != 0) return fail(name + u"を起動できませんでした");
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return fail(name + u"を起動できませんでした");
  }
  if (!WIFEXITED(status)) return fail(name + u"が異常終了しました");
  if (WEXITSTATUS(status) != 0) {
    return fail(name + u"が終了コード" + Utf8ToUtf16(std::to_string(WEXITSTATUS(status))) +
                u"で終わりました");
  }
  error_.clear();
  return true;
}

}  // namespace mogurappa
