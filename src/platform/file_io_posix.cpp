// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "file_io.h"
#include "system_reason.h"
#include "unicode.h"

namespace mogurappa {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

bool IsRegularFile(const std::filesystem::path& path) {
  std::u16string error;
  return LookUpPath(path, error) == PathLookup::kRegularFile;
}

PathLookup LookUpPath(const std::filesystem::path& path, std::u16string& error) {
  if (HasNul(path)) return PathLookup::kNoRegularFile;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    return S_ISREG(st.st_mode) ? PathLookup::kRegularFile : PathLookup::kNoRegularFile;
  }
  // Not there, or a file where a folder on the way should be: nothing there either way.
  const int err = errno;
  if (err == ENOENT || err == ENOTDIR) return PathLookup::kNoRegularFile;
  error = Describe(u"を開けませんでした", path, err);
  return PathLookup::kUnreachable;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (HasNul(a) || HasNul(b)) return false;
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

InputFile::~InputFile() { Close(); }

bool InputFile::OpenPath(const std::filesystem::path& path) {
  // O_NONBLOCK keeps the open itself from waiting for a FIFO's writer.
  handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle_ < 0) {
    error_ = Describe(u"を開けませんでした", path, errno);
    return false;
  }
  struct stat st;
  if (::fstat(Fd(handle_), &st) != 0) {
    error_ = Describe(u"を開けませんでした", path, errno);
    Close();
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    NotRegularFile();
    Close();
    return false;
  }
  ::fcntl(Fd(handle_), F_SETFL, ::fcntl(Fd(handle_), F_GETFL) & ~O_NONBLOCK);
  return true;
}

std::ptrdiff_t InputFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(Fd(handle_), buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    error_ = Describe(u"を読み込めませんでした", path_, errno);
    return -1;
  }
}

bool InputFile::Rewind() {
  if (::lseek(Fd(handle_), 0, SEEK_SET) == 0) return true;
  error_ = Describe(u"を読み込めませんでした", path_, errno);
  return false;
}

void InputFile::Close() {
  if (handle_ != kNoFile) ::close(Fd(handle_));
  handle_ = kNoFile;
}

namespace {

// The named temporary files of this process, removed by the handler of the signals that end it.
// A fixed table of plain characters: the handler may touch nothing else.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kSlots = 8;
struct NamedSlot {
  std::atomic<bool> claimed{false};  // by a file of this process, while its path is filled
  std::atomic<bool> used{false};     // shown to the handler
  char path[PATH_MAX];
};
NamedSlot g_named[kSlots];
std::atomic<bool> g_named_only{false};
struct sigaction g_before[std::size(kSignals)];

void RemoveNamedOnSignal(int signal) {
  const int saved = errno;
  for (NamedSlot& slot : g_named) {
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] != signal) continue;
    const struct sigaction& before = g_before[i];
    if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL &&
        before.sa_handler != SIG_IGN) {
      before.sa_handler(signal);
    } else if (before.sa_handler == SIG_DFL) {
      // The signal is blocked while its handler runs: raised again, it ends the process the
      // way it would have without this handler as soon as the handler returns.
      ::sigaction(signal, &before, nullptr);
      ::raise(signal);
    }
  }
  errno = saved;
}

void HandleSignalsOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      ::sigaction(kSignals[i], nullptr, &g_before[i]);
      // Ignored, the signal ends nothing; a handler with siginfo is left to itself.
      if (g_before[i].sa_handler == SIG_IGN || (g_before[i].sa_flags & SA_SIGINFO)) continue;
      struct sigaction action {};
      action.sa_handler = RemoveNamedOnSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      ::sigaction(kSignals[i], &action, nullptr);
    }
  });
}

// Blocks the signals while a name is made and taken into the table, so that no signal comes
// between the two.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

int TakeSlot(const std::filesystem::path& name) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  const std::string& text = ec ? name.native() : absolute.native();
  if (text.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    bool expected = false;
    NamedSlot& slot = g_named[i];
    if (!slot.claimed.compare_exchange_strong(expected, true)) continue;
    std::memcpy(slot.path, text.c_str(), text.size() + 1);
    slot.used.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

void GiveUpSlot(int i) {
  if (i < 0) return;
  g_named[i].used.store(false, std::memory_order_release);
  g_named[i].claimed.store(false, std::memory_order_release);
}

// 0666 less the umask, read without changing it where the system shows it.
mode_t NewFileMode() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return 0666 & ~static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

// The descriptor that a name stands for, or -1.
int DescriptorNamed(const std::filesystem::path& path) {
  const std::string name = path.lexically_normal().native();
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return -1;
    }
    return std::stoi(std::string(digits));
  }
  return -1;
}

// The system's rule for links in shared folders (Linux's protected symlinks): a link in a sticky
// folder that anyone may write to is followed only by its owner, or when it belongs to the
// folder's owner. Asked here for every link, since the program resolves the links itself (to
// keep them) and the system's own guard may be off.
bool MayFollow(const struct stat& link, const std::filesystem::path& folder) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return true;
  const bool shared = (st.st_mode & S_ISVTX) && (st.st_mode & S_IWOTH);
  return !shared || link.st_uid == ::geteuid() || link.st_uid == st.st_uid;
}

struct FollowedPath {
  std::filesystem::path resolved;  // every link on the way replaced by what it names
  bool last_is_link = false;       // the path's own last name is a link
  std::filesystem::path refused;   // a link that may not be followed
};

FollowedPath FollowLinks(const std::filesystem::path& path) {
  constexpr int kMostLinks = 40;  // the system's own limit
  FollowedPath out;
  std::vector<std::string> pending;  // the names still to walk, the next one last
  const auto push = [&](const std::filesystem::path& p) {
    std::vector<std::string> parts;
    for (const std::filesystem::path& part : p.relative_path()) parts.push_back(part.native());
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  const std::filesystem::path& start = ec ? path : absolute;
  std::filesystem::path current = start.has_root_directory() ? "/" : ".";
  push(start);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (current.has_relative_path()) current = current.parent_path();
      continue;
    }
    std::filesystem::path next = current / part;
    struct stat st;
    const bool link = ::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    std::string named;
    if (link && ++links <= kMostLinks) {
      if (!MayFollow(st, current)) {
        out.refused = next;
        return out;
      }
      std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) +
                               1);
      const ssize_t n = ::readlink(next.c_str(), buffer.data(), buffer.size());
      if (n > 0 && static_cast<std::size_t>(n) < buffer.size()) {
        named.assign(buffer.data(), static_cast<std::size_t>(n));
      }
    }
    if (named.empty()) {
      current = std::move(next);
      continue;
    }
    if (pending.empty()) out.last_is_link = true;
    const std::filesystem::path target(named);
    if (target.has_root_directory()) current = "/";
    push(target);
  }
  out.resolved = current;
  return out;
}

}  // namespace

void UseNamedTemporaryFiles(bool named) { g_named_only = named; }

OutputPlan PlanOutput(const std::filesystem::path& path) {
  OutputPlan plan;
  plan.file = path;
  if (IsStandardOutputName(path)) {
    plan.kind = OutputKind::kWrittenInto;
    plan.stream = STDOUT_FILENO;
    return plan;
  }
  // Written through the descriptor itself: opening the name again would start a redirected
  // file over at its first byte, and replacing it would cut the name off from the descriptor.
  if (const int fd = DescriptorNamed(path); fd >= 0) {
    plan.kind = OutputKind::kWrittenInto;
    plan.stream = fd;
    return plan;
  }
  const FollowedPath followed = FollowLinks(path);
  if (!followed.refused.empty()) return RefusedOutput(OutputRefusal::kSharedLink, followed.refused);
  struct stat st;
  // A dangling link is replaced itself: there is no file behind it to keep.
  if (followed.last_is_link && ::stat(followed.resolved.c_str(), &st) == 0) {
    plan.file = followed.resolved;
  }
  // Missing, or not to be looked at: creating the file then says why.
  if (::stat(plan.file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return plan;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
    plan.kind = OutputKind::kWrittenInto;
    return plan;
  }
  return RefusedOutput(OutputRefusal::kNotRegularFile, path);
}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::OpenStream() {
  if (plan_.stream >= 0) {
    handle_ = ::fcntl(static_cast<int>(plan_.stream), F_DUPFD_CLOEXEC, 3);
  } else {
    handle_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  }
  if (handle_ >= 0) return true;
  handle_ = kNoFile;
  error_ = Describe(u"に書き込めませんでした", target_, errno);
  return false;
}

bool OutputFile::OpenTemporary() {
  unnamed_ = false;
  // A rename would replace even a file its owner protected.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) {
    error_ = Describe(u"に書き込めませんでした", target_, errno);
    return false;
  }
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
#if defined(O_TMPFILE) && defined(AT_EMPTY_PATH)
  handle_ = g_named_only ? -1 : ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (handle_ >= 0) {
    unnamed_ = true;
    return true;
  }
#endif
  // No unnamed files here (an older kernel, a file system without them): a named one.
  HandleSignalsOnce();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name = TemporaryName(target_);
    SignalsHeld held;
    handle_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle_ >= 0) {
      named_ = name;
      slot_ = TakeSlot(name);
      return true;
    }
    if (errno != EEXIST) break;
  }
  const int err = errno;
  handle_ = kNoFile;
  // A folder that may not be written is what the user must change, not the file.
  const bool folder_refuses = err == EACCES || err == EPERM || err == EROFS;
  error_ = Describe(u"に書き込めませんでした", folder_refuses ? folder : target_, err);
  return false;
}

bool OutputFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(Fd(handle_), data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = Describe(u"に書き込めませんでした", target_, errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void OutputFile::Close() {
  if (handle_ != kNoFile) ::close(Fd(handle_));
  handle_ = kNoFile;
}

void OutputFile::ForgetName(bool remove) {
  GiveUpSlot(slot_);
  slot_ = -1;
  if (remove && !named_.empty()) ::unlink(named_.c_str());
  named_.clear();
}

void OutputFile::Abandon() {
  Close();
  ForgetName(true);
  unnamed_ = false;
}

bool OutputFile::Commit(bool sync_first) {
  if (handle_ == kNoFile) return false;
  const int fd = Fd(handle_);
  if (written_into()) {
    handle_ = kNoFile;
    if (::close(fd) == 0 || errno == EINTR) return true;
    error_ = Describe(u"に書き込めませんでした", target_, errno);
    return false;
  }
  const auto fail = [&](const char16_t* what, int err) {
    error_ = Describe(what, target_, err);
    Abandon();
    return false;
  };
  if (sync_first && ::fsync(fd) != 0) return fail(u"に書き込めませんでした", errno);
  // The replaced file's owner and permissions, but never its setuid, setgid or sticky bit on a
  // file of text. Only root may give a file to another user; anyone may fail to.
  struct stat old {};
  const bool replacing = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (replacing) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not allowed (not root): the new file stays this user's, as any file it writes.
      }
    }
    ::fchmod(fd, old.st_mode & 0777);
  } else {
    ::fchmod(fd, NewFileMode());
  }
#if defined(O_TMPFILE) && defined(AT_EMPTY_PATH)
  if (unnamed_) {
    // Named only now, complete, and for the moment the rename takes.
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path name = TemporaryName(target_);
      SignalsHeld held;
      HandleSignalsOnce();
      // Root may link the descriptor itself; anyone may link it by its name in /proc.
      const std::string by_proc = "/proc/self/fd/" + std::to_string(fd);
      if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
          ::linkat(AT_FDCWD, by_proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named_ = name;
        slot_ = TakeSlot(name);
        err = 0;
        break;
      }
      err = errno;
      if (err != EEXIST) break;
    }
    if (named_.empty()) return fail(u"に書き込めませんでした", err);
  }
#endif
  Close();
#ifdef __linux__
  // Only with a regular file: swapped with a folder, the old one could not be removed.
  if (!sync_first && replacing) {
    struct stat link {};
    if (::lstat(target_.c_str(), &link) == 0 && S_ISREG(link.st_mode) &&
        ::renameat2(AT_FDCWD, named_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
      ForgetName(true);  // the old file, now under the temporary name
      return true;
    }
  }
#endif
  // No old file, or a file system that cannot swap: a rename reports any failure as before.
  if (::rename(named_.c_str(), target_.c_str()) == 0) {
    ForgetName(false);
    return true;
  }
  return fail(u"を置き換えられませんでした", errno);
}

void RemoveFileQuietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

}  // namespace mogurappa
