// SPDX-License-Identifier: MIT

// A run ended from outside in the middle of a large write: by SIGKILL, which nothing can catch,
// and by the four signals that end a process from a terminal, a session or a pipe. Whatever ends
// it, the program's folder holds only what it held before, and the earlier tmp.txt is intact.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "fault_fixture.h"
#include "platform/file_io.h"

namespace mogurappa {
namespace {

using test_support::EntriesOf;
using test_support::FakeMessages;
using test_support::FakeViewer;
using test_support::FaultTest;
using test_support::kEarlierOutput;

struct InterruptCase {
  const char* name;
  int signal;
  bool named;              // a named temporary file, as where the file system has no unnamed ones
  std::uintmax_t written;  // bytes in the temporary file when the signal is sent
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

// The size of the temporary file that the process pid writes, found by its name in the folder,
// or, unnamed, as a deleted file of the folder among its descriptors; -1 while there is none.
std::intmax_t TemporaryFileSize(pid_t pid, const std::filesystem::path& folder, bool named) {
  std::error_code ec;
  std::filesystem::path file;
  if (named) {
    for (const std::string& name : EntriesOf(folder)) {
      if (name.ends_with(".part")) file = folder / name;
    }
  } else {
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
      const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ec);
      if (!ec && target.native().starts_with((folder / "#").native())) file = entry.path();
    }
  }
  struct stat st;
  if (file.empty() || ::stat(file.c_str(), &st) != 0) return -1;
  return st.st_size;
}

class InterruptedRun : public FaultTest, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptedRun, LeavesTheFolderAsItWasAndTheEarlierOutputIntact) {
  const InterruptCase& c = GetParam();
  // 10,000 events of 10 kB: a hundred megabytes to write.
  std::string csv;
  for (int i = 0; i < 10000; ++i) csv += "field\r\n";
  const GenerationInput input = Input(u"0", u"#1#" + std::u16string(10000, u'x'), Csv(csv));
  const std::filesystem::path program = program_;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    UseNamedTemporaryFiles(c.named);
    FakeMessages messages;
    FakeViewer viewer;
    test_support::FakeOutputFolder folder(program);
    GenerationServices services{messages, viewer, folder};
    RunGeneration(input, services);
    ::_exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool writing = false;
  while (!(writing = TemporaryFileSize(pid, program_, c.named) >=
                     static_cast<std::intmax_t>(c.written)) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  ::kill(pid, c.signal);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(writing) << "the run never wrote its temporary file";
  // Ended by the signal, as without the clean-up: a run that finished first has its output.
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(test_support::ReadBytes(Output()), kEarlierOutput);
  } else {
    ADD_FAILURE() << "the run ended before the signal; make it longer";
  }
  EXPECT_THAT(EntriesOf(program_), ::testing::ElementsAre("tmp.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedRun,
    ::testing::Values(InterruptCase{"KillAtOnce", SIGKILL, false, 0},
                      InterruptCase{"KillAfterEightMegabytes", SIGKILL, false, 8 << 20},
                      InterruptCase{"KillAfterSixtyMegabytes", SIGKILL, false, 60 << 20},
                      InterruptCase{"TermUnnamed", SIGTERM, false, 4 << 20},
                      InterruptCase{"IntNamed", SIGINT, true, 4 << 20},
                      InterruptCase{"TermNamed", SIGTERM, true, 4 << 20},
                      InterruptCase{"HupNamed", SIGHUP, true, 4 << 20},
                      InterruptCase{"PipeNamed", SIGPIPE, true, 4 << 20}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mogurappa
