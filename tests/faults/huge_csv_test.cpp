// SPDX-License-Identifier: MIT

// CSV files of extreme shape: one line of 200 MiB, and a million empty lines. Each run happens in
// a child process, whose peak memory the test prints (it is measured, not judged, here).
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "fault_fixture.h"
#include "repeated_file.h"
#include "support/printing.h"

namespace mogurappa {
namespace {

using test_support::ChildRun;
using test_support::FaultTest;
using test_support::kUnexpected;
using test_support::Repeated;
using test_support::ShownMessage;
using test_support::WriteRepeated;
using ::testing::ElementsAre;

// Empty when the file holds exactly the text; otherwise where it first differs.
std::string Difference(const std::filesystem::path& path, const Repeated& text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "cannot open " + path.string();
  // Reading in blocks of 1 MiB keeps the test from holding the whole output, which is over 200 MiB
  // in the largest case.
  std::vector<char> block(1 << 20);
  std::size_t offset = 0;
  std::string difference;
  for (std::size_t n;
       difference.empty() && (n = std::fread(block.data(), 1, block.size(), file)) > 0;) {
    for (std::size_t i = 0; i < n; ++i, ++offset) {
      // The length check comes first, so at is not asked for a byte past the end. A file that is
      // too long therefore counts as differing at the first extra byte: with 5 bytes expected and
      // 7 present, at byte 5.
      if (offset >= text.size() || block[i] != text.at(offset)) {
        difference = "differs at byte " + std::to_string(offset);
        // This leaves only the inner loop; the outer one stops because difference is no longer
        // empty, before it reads again.
        break;
      }
    }
  }
  std::fclose(file);
  // Only a file that is too short gets here with no difference: 3 matching bytes out of 5 give
  // "has 3 bytes instead of 5".
  if (difference.empty() && offset != text.size()) {
    difference =
        "has " + std::to_string(offset) + " bytes instead of " + std::to_string(text.size());
  }
  return difference;
}

// The printed figure is whole MiB, rounded down; the recorded property keeps the exact KiB.
void ReportPeak(const char* what, const ChildRun& run) {
  std::cout << "[ measured ] peak memory of the run (" << what
            << "): " << run.peak_memory_kib / 1024 << " MiB\n";
  ::testing::Test::RecordProperty("peak_memory_kib", std::to_string(run.peak_memory_kib));
}

// 200 MiB of "abc" and a Japanese character, so that characters of two bytes lie across every
// block the reader takes in.
const std::string kPattern = "abc\x82\xa0";
// The divisor is the length of kPattern in bytes: 209715200 / 5 gives 41943040 repeats with
// nothing left over. A pattern of another length needs another divisor.
constexpr std::size_t kLineRepeats = (200u << 20) / 5;

class HugeLine : public FaultTest {};

TEST_F(HugeLine, OneLineOfTwoHundredMegabytesBecomesOneEvent) {
  WriteRepeated(dir_ / "data.csv", {"", kPattern, kLineRepeats, ""});
  const ChildRun run =
      test_support::RunGenerationInChild(Input(u"9000", u"<#1#>", dir_ / "data.csv"), folder_);
  ASSERT_TRUE(run.completed) << run.failure;
  ReportPeak("one 200 MiB line, written", run);
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kWritten);
  EXPECT_THAT(run.shown, ::testing::IsEmpty());
  EXPECT_THAT(run.opened, ElementsAre(Output()));
  EXPECT_EQ(
      Difference(Output(), {"\r\nCE_9000 { \r\n<", kPattern, kLineRepeats, ">\r\n}\r\n\r\n\r\n"}),
      "");
  EXPECT_THAT(test_support::EntriesOf(program_), ElementsAre("tmp.txt"));
}

TEST_F(HugeLine, OneLineOfTwoHundredMegabytesWithAFieldTooManyIsReportedAsSuch) {
  WriteRepeated(dir_ / "data.csv", {"", kPattern, kLineRepeats, ",x\r\nmore"});
  const ChildRun run =
      test_support::RunGenerationInChild(Input(u"9000", u"#1#", dir_ / "data.csv"), folder_);
  ASSERT_TRUE(run.completed) << run.failure;
  ReportPeak("one 200 MiB line, field count warning", run);
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kWarning);
  EXPECT_THAT(run.shown,
              ElementsAre(ShownMessage{
                  MessageKind::kWarning,
                  u"最大置換番号#1#　と　CSVファイル1行目の項目数2が一致していません。\r\n"
                  u"読込を中止します。"}));
  ExpectNothingLost(run);
}

// The field-count warning for a line of fifty million fields costs no more memory than the line:
// the fields past the placeholders are counted, not kept. Where no sanitizer reserves address
// space of its own, the child runs under a limit beyond what it held at its start: three times
// the line, since the reader's line grows by doubling and holds the old and the new copy for a
// moment; keeping the fields (six bytes for each byte of the line, doubled too) runs out of it.
TEST_F(HugeLine, FiftyMillionFieldsAreCountedWithinThreeTimesTheLinesSize) {
  constexpr std::size_t kFields = 50000001;
  WriteRepeated(dir_ / "data.csv", {"", "a,", kFields - 1, "a\r\n"});
#if defined(__SANITIZE_ADDRESS__)
  const std::function<void()> limit;
#else
  constexpr std::size_t kLineSize = 2 * (kFields - 1) + 1;
  const std::function<void()> limit = [] {
    // The address space at the start (statm's first figure, in pages) and three lines.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) std::abort();
    std::fclose(statm);
    const rlim_t bytes = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + 3 * kLineSize;
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::abort();
  };
#endif
  const ChildRun run =
      test_support::RunGenerationInChild(Input(u"9000", u"#1#", dir_ / "data.csv"), folder_, limit);
  ASSERT_TRUE(run.completed) << run.failure;
  ReportPeak("a 100 MB line of 50,000,001 fields", run);
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kWarning);
  EXPECT_THAT(run.shown,
              ElementsAre(ShownMessage{
                  MessageKind::kWarning,
                  u"最大置換番号#1#　と　CSVファイル1行目の項目数50000001が一致していません。\r\n"
                  u"読込を中止します。"}));
  ExpectNothingLost(run);
}

// start is the number of the first event, and shown is the single message the run must give.
struct EmptyLinesCase {
  const char* name;
  Repeated csv;
  std::u16string start;
  GenerationOutcome::Kind kind;
  ShownMessage shown;
};

class MillionEmptyLines : public FaultTest, public ::testing::WithParamInterface<EmptyLinesCase> {};

TEST_P(MillionEmptyLines, GiveTheirMessageAndKeepTheEarlierOutput) {
  const EmptyLinesCase& c = GetParam();
  WriteRepeated(dir_ / "data.csv", c.csv);
  const ChildRun run =
      test_support::RunGenerationInChild(Input(c.start, u"#1#", dir_ / "data.csv"), folder_);
  ASSERT_TRUE(run.completed) << run.failure;
  ReportPeak(c.name, run);
  EXPECT_EQ(run.kind, c.kind);
  EXPECT_THAT(run.shown, ElementsAre(c.shown));
  ExpectNothingLost(run);
}

// The explicit std::u16string is needed because two plain character arrays cannot be joined with
// +.
const ShownMessage kNoDataLine{
    MessageKind::kNotice,
    kUnexpected + std::u16string(u"CSVファイルに空でない行が一つもありません。")};

INSTANTIATE_TEST_SUITE_P(
    Files, MillionEmptyLines,
    ::testing::Values(
        EmptyLinesCase{
            "CrLf", {"", "\r\n", 1000000, ""}, u"0", GenerationOutcome::Kind::kNotice, kNoDataLine},
        EmptyLinesCase{
            "LoneCr", {"", "\r", 1000000, ""}, u"0", GenerationOutcome::Kind::kNotice, kNoDataLine},
        // Every empty line uses up an event number, so the line after them is far beyond 9999.
        EmptyLinesCase{"ThenOneLine",
                       {"", "\r\n", 1000000, "a"},
                       u"0",
                       GenerationOutcome::Kind::kWarning,
                       {MessageKind::kWarning,
                        u"1000001行目の作業時に条件イベント番号が9999を超えてしまいました。作業を中"
                        u"止します。"}}),
    test_support::CaseName());

}  // namespace
}  // namespace mogurappa
