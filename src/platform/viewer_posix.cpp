// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "unicode.h"
#include "viewer.h"

extern char** environ;

namespace mogurappa {
namespace {

// Without a desktop the opener runs the editor itself and ends only when the editor is closed,
// so it is waited for at most the start time: an opener that fails does so at once. One still
// running by then counts as started, and the editor is the desktop's business: its status is
// never asked for again.
class XdgOpenViewer : public ViewerService {
 public:
  bool OpenInViewer(const std::filesystem::path& file) override;
  const std::u16string& error() const override { return error_; }

 private:
  std::string opener_ = "xdg-open";
  std::u16string error_;
};

bool XdgOpenViewer::OpenInViewer(const std::filesystem::path& file) {
  const std::u16string name = Utf8ToUtf16(opener_);
  const auto fail = [&](const std::u16string& why) {
    error_ = ViewerNotStarted(file, u"テキストエディター", why);
    return false;
  };
  // An argument list, never a shell: the path may hold anything a file name can. The opener reads
  // nothing, and prints nothing worth a script's standard output, which it must not hold open
  // for as long as the editor runs; its errors still reach the standard error stream.
  std::string path = file.native();
  char* argv[] = {opener_.data(), path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawn_error = ::posix_spawnp(&pid, opener_.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error == ENOENT) return fail(name + u"が見つかりません");
  if (spawn_error != 0) return fail(name + u"を起動できませんでした");
  const auto deadline = std::chrono::steady_clock::now() + kOpenerStartTime;
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) return fail(name + u"を起動できませんでした");
    if (std::chrono::steady_clock::now() >= deadline) {
      error_.clear();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status)) return fail(name + u"が異常終了しました");
  if (WEXITSTATUS(status) != 0) {
    return fail(name + u"が終了コード" + Utf8ToUtf16(std::to_string(WEXITSTATUS(status))) +
                u"で終わりました");
  }
  error_.clear();
  return true;
}

}  // namespace

std::unique_ptr<ViewerService> DefaultViewer() { return std::make_unique<XdgOpenViewer>(); }

}  // namespace mogurappa
