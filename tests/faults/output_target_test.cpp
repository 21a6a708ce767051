// SPDX-License-Identifier: MIT

// What the output may be: every kind of file a path can name, links planted in shared folders,
// and the temporary file's permissions from its creation to its final name. Real files, FIFOs,
// devices and sockets, all made in the test's own folder.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "generation/generation_run.h"
#include "platform/file_io.h"
#include "support/fake_services.h"
#include "support/printing.h"
#include "support/temp_dir.h"
#include "text/text_file.h"

namespace mogurappa {
namespace {

using test_support::PathText;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

constexpr uid_t kNobody = 65534;
const std::string kEvents = "\r\nCE_9000 { \r\nA=x\r\n}\r\n\r\n\r\n";

std::string Kind(const std::filesystem::path& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return "missing";
  if (S_ISLNK(st.st_mode)) return "link";
  if (S_ISREG(st.st_mode)) return "regular";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode)) return "character device";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISSOCK(st.st_mode)) return "socket";
  return "other";
}

// Everything a descriptor gives until its writers are gone.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  ::close(fd);
  return bytes;
}

// The output as the run writes it; empty when it was written, else the description.
std::u16string Replace(const std::filesystem::path& target) {
  FileReplacement out(target);
  if (out.Begin()) out.Write(kEvents);
  return out.Commit(FileReplacement::Durability::kNoSync) ? u"" : out.error();
}

struct TargetCase {
  const char* name;
  // Makes the target in the folder and gives the path the output is aimed at; `received` then
  // gives what a reader of it got, for targets that are read rather than looked at.
  std::function<std::filesystem::path(const TempDir&, std::function<std::string()>& received)> make;
  std::string kind_after;  // of the path the output was aimed at
  std::string file_after;  // the bytes of dir/"out.txt" afterwards, for the rows that have one
  std::string received;    // what a reader got
  bool refused = false;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class OutputTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(OutputTarget, IsReplacedWrittenIntoOrRefusedByItsKind) {
  const TargetCase& c = GetParam();
  TempDir dir;
  std::function<std::string()> received;
  const std::filesystem::path target = c.make(dir, received);
  if (target.empty()) GTEST_SKIP() << "this machine cannot make the case";
  const std::vector<std::string> before = dir.Entries();

  const std::u16string error = Replace(target);
  if (c.refused) {
    EXPECT_EQ(error, u"「" + PathText(target) + u"」は通常のファイルではありません。");
  } else {
    EXPECT_EQ(error, u"");
  }
  EXPECT_EQ(Kind(target), c.kind_after);
  if (!c.file_after.empty()) {
    EXPECT_EQ(ReadBytes(dir / "out.txt"), c.file_after);
  }
  if (received) {
    EXPECT_EQ(received(), c.received);
  }
  // Nothing else in the folder: no temporary file, and a written-into target was not replaced.
  std::vector<std::string> after = dir.Entries();
  if (before.empty()) after.erase(std::remove(after.begin(), after.end(), "out.txt"), after.end());
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputTarget,
    ::testing::Values(
        TargetCase{"Missing", [](const TempDir& dir, auto&) { return dir / "out.txt"; }, "regular",
                   kEvents, ""},
        TargetCase{"RegularFile",
                   [](const TempDir& dir, auto&) {
                     WriteBytes(dir / "out.txt", "earlier");
                     return dir / "out.txt";
                   },
                   "regular", kEvents, ""},
        // The link stays, and the file it names gets the events.
        TargetCase{"LinkToARegularFile",
                   [](const TempDir& dir, auto&) {
                     WriteBytes(dir / "out.txt", "earlier");
                     std::filesystem::create_symlink("out.txt", dir / "link.txt");
                     return dir / "link.txt";
                   },
                   "link", kEvents, ""},
        TargetCase{"Fifo",
                   [](const TempDir& dir, std::function<std::string()>& received) {
                     const std::filesystem::path fifo = dir / "fifo";
                     if (::mkfifo(fifo.c_str(), 0600) != 0) return std::filesystem::path();
                     auto reader = std::make_shared<std::future<std::string>>(std::async(
                         std::launch::async,
                         [fifo] { return ReadAll(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC)); }));
                     received = [reader] { return reader->get(); };
                     return fifo;
                   },
                   "fifo", "", kEvents},
        // The same device as /dev/null, but in the test's own folder.
        TargetCase{"CharacterDevice",
                   [](const TempDir& dir, auto&) {
                     const std::filesystem::path device = dir / "null";
                     if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
                       return std::filesystem::path();
                     }
                     return device;
                   },
                   "character device", "", ""},
        // Written through the descriptor itself: the pipe's reader gets the events.
        TargetCase{"DescriptorPath",
                   [](const TempDir&, std::function<std::string()>& received) {
                     int ends[2];
                     if (::pipe2(ends, O_CLOEXEC) != 0) return std::filesystem::path();
                     auto reader = std::make_shared<std::future<std::string>>(
                         std::async(std::launch::async, [in = ends[0]] { return ReadAll(in); }));
                     received = [reader, out = ends[1]] {
                       ::close(out);
                       return reader->get();
                     };
                     return std::filesystem::path("/proc/self/fd/" + std::to_string(ends[1]));
                   },
                   "link", "", kEvents},
        TargetCase{"Folder",
                   [](const TempDir& dir, auto&) {
                     std::filesystem::create_directory(dir / "out.txt");
                     return dir / "out.txt";
                   },
                   "folder", "", "", true},
        TargetCase{"Socket",
                   [](const TempDir& dir, auto&) {
                     const std::filesystem::path socket_path = dir / "socket";
                     sockaddr_un address{};
                     address.sun_family = AF_UNIX;
                     if (socket_path.native().size() >= sizeof address.sun_path) {
                       return std::filesystem::path();
                     }
                     std::strcpy(address.sun_path, socket_path.c_str());
                     const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                     const bool bound =
                         ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
                     ::close(fd);
                     return bound ? socket_path : std::filesystem::path();
                   },
                   "socket", "", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Links as the system's rule for shared folders (Linux's protected symlinks) lets a process
// follow them, checked by the program itself whether that rule is on or not.
struct SharedLinkCase {
  const char* name;
  std::filesystem::perms folder_mode;
  uid_t link_owner;
  uid_t folder_owner;
  bool followed;
};

void PrintTo(const SharedLinkCase& c, std::ostream* os) { *os << c.name; }

class SharedFolderLink : public ::testing::TestWithParam<SharedLinkCase> {};

TEST_P(SharedFolderLink, IsFollowedOnlyWhereTheSystemsRuleWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user";
  const SharedLinkCase& c = GetParam();
  TempDir dir;
  const std::filesystem::path secret = dir / "secret.conf";
  WriteBytes(secret, "secret");
  std::filesystem::permissions(secret, std::filesystem::perms(0600));
  const std::filesystem::path shared = dir / "shared";
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
  std::filesystem::permissions(shared, c.folder_mode);
  const std::filesystem::path link = shared / "out.txt";
  std::filesystem::create_symlink(secret, link);
  ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);

  // The link itself, and a path that passes through a link to the folder holding the file.
  const std::filesystem::path folder_link = shared / "folder";
  std::filesystem::create_directory_symlink(dir.path(), folder_link);
  ASSERT_EQ(::lchown(folder_link.c_str(), c.link_owner, c.link_owner), 0);
  for (const auto& [target, named] :
       {std::pair{link, link}, std::pair{folder_link / "secret.conf", folder_link}}) {
    SCOPED_TRACE(target.string());
    WriteBytes(secret, "secret");
    const std::u16string error = Replace(target);
    if (c.followed) {
      EXPECT_EQ(error, u"");
      EXPECT_EQ(ReadBytes(secret), kEvents);
    } else {
      EXPECT_EQ(error, u"「" + PathText(named) +
                           u"」はほかの利用者が共有フォルダーに置いたリンクなので、たどりません。");
      EXPECT_EQ(ReadBytes(secret), "secret");
    }
    EXPECT_EQ(Kind(link), "link");
    EXPECT_EQ(Kind(folder_link), "link");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Owners, SharedFolderLink,
    ::testing::Values(
        SharedLinkCase{"AnotherUsersLinkInAStickyWorldWritableFolder",
                       std::filesystem::perms(01777), kNobody, 0, false},
        SharedLinkCase{"TheProcesssOwnLink", std::filesystem::perms(01777), 0, 0, true},
        SharedLinkCase{"TheFolderOwnersLink", std::filesystem::perms(01777), kNobody, kNobody,
                       true},
        SharedLinkCase{"AFolderThatIsNotSticky", std::filesystem::perms(0777), kNobody, 0, true},
        SharedLinkCase{"AStickyFolderOnlyItsOwnerWrites", std::filesystem::perms(01755), kNobody, 0,
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's run says so in its unexpected-error notice, before the CSV file is read: a tmp.txt
// link planted beside a copy of the program in a shared folder.
TEST(SharedFolderLink, PlantedAsTmpTxtIsTheWindowsUnexpectedErrorAndWritesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make links of another user";
  TempDir dir;
  const std::filesystem::path secret = dir / "secret.conf";
  WriteBytes(secret, "secret");
  const std::filesystem::path program = dir / "program";
  std::filesystem::create_directory(program);
  std::filesystem::permissions(program, std::filesystem::perms(01777));
  const std::filesystem::path link = program / "tmp.txt";
  std::filesystem::create_symlink(secret, link);
  ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
  // A line that would stop the run: the link is refused first.
  WriteBytes(dir / "data.csv", "a,b\r\n");
  test_support::FakeMessages messages;
  test_support::FakeViewer viewer;
  test_support::FakeOutputFolder folder(program);
  GenerationServices services{messages, viewer, folder};
  RunGeneration({u"0", u"#1#", PathText(dir / "data.csv"), true, false}, services);
  EXPECT_THAT(messages.shown,
              ::testing::ElementsAre(test_support::ShownMessage{
                  MessageKind::kNotice,
                  u"想定外エラー。残念。\r\n「" + PathText(link) +
                      u"」はほかの利用者が共有フォルダーに置いたリンクなので、たどりません。"}));
  EXPECT_EQ(ReadBytes(secret), "secret");
  EXPECT_THAT(viewer.opened, ::testing::IsEmpty());
}

// A spreadsheet's rows are checked to its end (its widest row sets every row's count), so a FIFO,
// which cannot take back what it was given, is written only after a reading that checks alone:
// it gets every event once, or nothing when a later row stops the run. The events are long, so
// that those in front of the row that stops the run are more than the run keeps before writing.
TEST(SpreadsheetIntoAFifo, GetsItsEventsOnceOrNothing) {
  const struct {
    const char* name;
    std::u16string start;
    bool written;
  } kCases[] = {{"every row passes", u"9000", true}, {"row 11 is past 9999", u"9990", false}};
  const std::u16string event_template =
      u"A=#1#\r\nB=#2#\r\nC=#3#\r\n" + std::u16string(200000, u'x');
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader from the start, and a writer of the test's own until the run has ended, so that
    // the reader sees the end of the bytes only then, whether the run wrote or not.
    const int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(in, 0);
    const int held = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::fcntl(in, F_SETFL, 0), 0);
    std::future<std::string> received = std::async(std::launch::async, ReadAll, in);
    test_support::FakeMessages messages;
    test_support::FakeViewer viewer;
    test_support::FakeOutputFolder folder(dir.path());
    GenerationServices services{messages, viewer, folder};
    const std::filesystem::path sheet =
        std::filesystem::path(MOGURAPPA_SPREADSHEET_FIXTURES) / "cells.xlsx";
    const GenerationOutcome outcome =
        RunGeneration({c.start, event_template, PathText(sheet), false, false}, services, fifo);
    ::close(held);
    const std::string bytes = received.get();
    EXPECT_EQ(outcome.kind,
              c.written ? GenerationOutcome::Kind::kWritten : GenerationOutcome::Kind::kWarning);
    if (c.written) {
      EXPECT_EQ(bytes.find("CE_9000 { "), 2u);
      EXPECT_EQ(bytes.find("CE_9000 { ", 3), std::string::npos);
    } else {
      EXPECT_EQ(bytes.size(), 0u);
    }
    EXPECT_EQ(Kind(fifo), "fifo");
  }
}

// The permission bits of the file open for writing behind descriptor fd, as another user would
// meet them.
mode_t ModeOfOpenFileIn(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::filesystem::path names = std::filesystem::read_symlink(entry.path(), ec);
    if (ec || names.parent_path() != folder) continue;
    struct stat st;
    const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_WRONLY && ::stat(entry.path().c_str(), &st) == 0) {
      return st.st_mode & 07777;
    }
  }
  return 07777;
}

// Another user must never open the events, not even in the moment before the final permissions
// are set; then the file gets the replaced file's owner and permissions, setuid excepted.
TEST(TemporaryOutputFile, IsPrivateFromItsCreationAndEndsWithTheReplacedFilesOwnerAndMode) {
  TempDir dir;
  const std::filesystem::path target = dir / "out.txt";
  WriteBytes(target, "earlier");
  ::chmod(target.c_str(), 04755);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
  }
  const mode_t umask_before = ::umask(0);
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    UseNamedTemporaryFiles(named);
    FileReplacement out(target);
    ASSERT_TRUE(out.Begin()) << ::testing::PrintToString(out.error());
    out.Write(std::string(FileReplacement::kBufferSize * 2, 'x'));
    EXPECT_EQ(ModeOfOpenFileIn(dir.path()), 0600u);
    ASSERT_TRUE(out.Commit(FileReplacement::Durability::kSyncFirst));
  }
  UseNamedTemporaryFiles(false);
  ::umask(umask_before);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  if (root) {
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
  }
  EXPECT_THAT(dir.Entries(), ::testing::ElementsAre("out.txt"));
}

TEST(TemporaryOutputFile, ANewFileGetsTheModeTheUmaskLeaves) {
  TempDir dir;
  const mode_t umask_before = ::umask(027);
  const std::u16string error = Replace(dir / "new.txt");
  ::umask(umask_before);
  EXPECT_EQ(error, u"");
  struct stat st;
  ASSERT_EQ(::stat((dir / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

}  // namespace
}  // namespace mogurappa
