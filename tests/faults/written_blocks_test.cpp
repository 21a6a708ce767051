// SPDX-License-Identifier: MIT

// Runs whose events are many megabytes, which go to the file on a thread of their own while the
// next lines are read: a run that a late line stops must leave nothing behind and no thread
// running, and a run that may not start a thread writes the same file on its own thread.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fault_fixture.h"
#include "platform/file_io.h"
#include "support/child_process.h"
#include "support/printing.h"

namespace mogurappa {
namespace {

using test_support::FaultTest;
using test_support::ShownMessage;
using ::testing::ElementsAre;

constexpr int kLines = 5000;

std::string Field(int line) { return std::string(2000, static_cast<char>('a' + line % 26)); }

// About ten megabytes of events, each line's field of its own letter, so that a block written
// twice, lost or out of order shows.
std::string ManyLines(const std::string& last = "") {
  std::string csv;
  for (int i = 0; i < kLines; ++i) csv += Field(i) + "\r\n";
  return csv + last;
}

std::string EventsOfManyLines() {
  std::string events = "\r\n";
  for (int i = 0; i < kLines; ++i) {
    char number[12];  // room for any int, though kLines keeps it to four digits
    std::snprintf(number, sizeof number, "%04d", i);
    events += "CE_" + std::string(number) + " { \r\n" + Field(i) + "\r\n}\r\n\r\n\r\n";
  }
  return events;
}

std::uint64_t ThreadsOfThisProcess() {
  std::uint64_t threads = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++threads;
  }
  return threads;
}

// ThreadSanitizer keeps the task of a joined thread asleep, so there the count says nothing.
#if defined(__SANITIZE_THREAD__)
constexpr bool kJoinedThreadsGo = false;
#else
constexpr bool kJoinedThreadsGo = true;
#endif

// A joined thread can still be listed for a moment after the join returns, while the system
// takes it away; one that was never joined stays.
std::uint64_t ThreadsOnceSettled(std::uint64_t expected) {
  std::uint64_t threads = ThreadsOfThisProcess();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (threads > expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    threads = ThreadsOfThisProcess();
  }
  return threads;
}

// A run in a child, and what it showed, whether it opened the viewer and how many threads the
// child had before it and once it returned (a sanitizer may have one of its own); prepare runs
// first and says whether the child may start threads.
struct ChildReport {
  bool completed = false;
  std::string failure;
  GenerationOutcome::Kind kind = GenerationOutcome::Kind::kWritten;
  std::vector<std::u16string> shown;
  std::uint64_t opened = 0;
  std::uint64_t threads_before = 0;
  std::uint64_t threads_after = 0;
  bool threads_allowed = true;
};

ChildReport RunReported(const GenerationInput& input, OutputFolderService& output_folder,
                        const std::function<bool()>& prepare) {
  const test_support::ChildProcess process = test_support::RunInChild([&] {
    const bool threads_allowed = prepare();
    test_support::FakeMessages messages;
    test_support::FakeViewer viewer;
    GenerationServices services{messages, viewer, output_folder};
    const std::uint64_t threads_before = ThreadsOfThisProcess();
    const GenerationOutcome outcome = RunGeneration(input, services);
    std::string report;
    test_support::PutNumber(report, static_cast<std::uint64_t>(outcome.kind));
    test_support::PutNumber(report, viewer.opened.size());
    test_support::PutNumber(report, threads_before);
    test_support::PutNumber(report, ThreadsOnceSettled(threads_before));
    test_support::PutNumber(report, threads_allowed ? 1 : 0);
    test_support::PutNumber(report, messages.shown.size());
    for (const ShownMessage& m : messages.shown) {
      test_support::PutBytes(report, m.text.data(), m.text.size() * sizeof(char16_t));
    }
    return report;
  });
  ChildReport run;
  if (!process.exited) {
    run.failure = process.failure;
    return run;
  }
  test_support::ReportReader reader(process.report);
  std::uint64_t kind = 0, allowed = 0, count = 0;
  if (!reader.Number(kind) || !reader.Number(run.opened) || !reader.Number(run.threads_before) ||
      !reader.Number(run.threads_after) || !reader.Number(allowed) || !reader.Number(count)) {
    run.failure = "the run's report is incomplete";
    return run;
  }
  run.kind = static_cast<GenerationOutcome::Kind>(kind);
  run.threads_allowed = allowed != 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string bytes;
    if (!reader.Bytes(bytes)) {
      run.failure = "the run's report is incomplete";
      return run;
    }
    run.shown.emplace_back(reinterpret_cast<const char16_t*>(bytes.data()),
                           bytes.size() / sizeof(char16_t));
  }
  run.completed = true;
  return run;
}

struct StoppedCase {
  const char* name;
  bool named;  // a named temporary file, which a write still under way would leave behind
  std::string last;
  std::u16string warning;
};

class StoppedAfterBlocksWereWritten : public FaultTest,
                                      public ::testing::WithParamInterface<StoppedCase> {};

TEST_P(StoppedAfterBlocksWereWritten, LeavesNoFileAndNoThread) {
  const StoppedCase& c = GetParam();
  const ChildReport run = RunReported(Input(u"4998", u"#1#", Csv(ManyLines(c.last))), folder_, [&] {
    UseNamedTemporaryFiles(c.named);
    return true;
  });
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kWarning);
  EXPECT_THAT(run.shown, ElementsAre(c.warning));
  if (kJoinedThreadsGo) {
    EXPECT_EQ(run.threads_after, run.threads_before) << "a thread of the run outlived it";
  }
  EXPECT_EQ(run.opened, 0u);
  EXPECT_EQ(test_support::ReadBytes(Output()), test_support::kEarlierOutput);
  EXPECT_THAT(ProgramFolderEntries(), ElementsAre("tmp.txt"));
}

const std::u16string kFieldCount =
    u"最大置換番号#1#　と　CSVファイル5001行目の項目数2が一致していません。\r\n読込を中止します。";
const std::u16string kOverflow =
    u"5003行目の作業時に条件イベント番号が9999を超えてしまいました。作業を中止します。";

INSTANTIATE_TEST_SUITE_P(
    LateLines, StoppedAfterBlocksWereWritten,
    ::testing::Values(StoppedCase{"FieldCountUnnamed", false, "x,y", kFieldCount},
                      StoppedCase{"FieldCountNamed", true, "x,y", kFieldCount},
                      StoppedCase{"EventNumberNamed", true, "\r\n\r\nz", kOverflow}),
    test_support::CaseName());

struct ThreadCase {
  const char* name;
  bool threads_refused;
};

class ManyMegabytesOfEvents : public FaultTest, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(ManyMegabytesOfEvents, AreWrittenWholeAndInOrderWithOrWithoutAThread) {
  const ThreadCase& c = GetParam();
  if (c.threads_refused && ::geteuid() != 0) {
    GTEST_SKIP() << "needs root to run as another user under a limit of one process";
  }
  // The child runs as nobody, in a folder it may write.
  std::filesystem::permissions(program_, std::filesystem::perms::all);
  std::filesystem::permissions(Output(), std::filesystem::perms(0666));
  const ChildReport run = RunReported(Input(u"0", u"#1#", Csv(ManyLines())), folder_, [&] {
    if (!c.threads_refused) return true;
    test_support::BecomeNobody();
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0) return true;
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  });
  ASSERT_TRUE(run.completed) << run.failure;
  if (c.threads_refused && run.threads_allowed) {
    GTEST_SKIP() << "this machine cannot make the case: a thread started under the limit";
  }
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kWritten);
  EXPECT_THAT(run.shown, ::testing::IsEmpty());
  EXPECT_EQ(run.opened, 1u);
  if (kJoinedThreadsGo) {
    EXPECT_EQ(run.threads_after, run.threads_before);
  }
  // Compared whole, a 10 MB mismatch would fill the log: where it differs is enough.
  const std::string written = test_support::ReadBytes(Output());
  const std::string expected = EventsOfManyLines();
  ASSERT_EQ(written.size(), expected.size());
  const auto differ = std::mismatch(written.begin(), written.end(), expected.begin());
  EXPECT_EQ(differ.first - written.begin(), static_cast<std::ptrdiff_t>(written.size()))
      << "differs at byte " << (differ.first - written.begin());
  EXPECT_THAT(ProgramFolderEntries(), ElementsAre("tmp.txt"));
}

INSTANTIATE_TEST_SUITE_P(Threads, ManyMegabytesOfEvents,
                         ::testing::Values(ThreadCase{"OnAThreadOfTheirOwn", false},
                                           ThreadCase{"NoThreadAllowed", true}),
                         test_support::CaseName());

}  // namespace
}  // namespace mogurappa
