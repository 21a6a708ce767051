#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "unicode.h"
#include "xdg_open_viewer.h"

extern char** environ;

namespace mogurappa {

std::optional<std::u16string> XdgOpenViewer::OpenInViewer(const std::filesystem::path& file) {
  const std::u16string failure =
      u"「" + DisplayPath(file) + u"」を開くテキストエディターを起動できませんでした。";
  // An argument list, never a shell: the path may hold anything a file name can.
  std::string path = file.native();
  char* argv[] = {opener_.data(), path.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, opener_.c_str(), nullptr, nullptr, argv, environ) != 0) return failure;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return failure;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return failure;
  return std::nullopt;
}

}  // namespace mogurappa
