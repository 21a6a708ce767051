// Output that cannot be written: a folder the run may not write into, a tmp.txt it may not
// replace, and a disk that fills while the events are written.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "fault_fixture.h"
#include "support/printing.h"

namespace mogurappa {
namespace {

using testing::PrintTo;

using testing::ChildRun;
using ::testing::ElementsAre;
using testing::FaultTest;
using testing::kUnexpected;
using testing::PathText;
using testing::ShownMessage;

std::u16string SystemText(int err) { return Utf8ToUtf16(std::strerror(err)); }

class UnwritableOutput : public FaultTest {};

// The permissions only bind a process that is not root, so the run gives up root first.
TEST_F(UnwritableOutput, AReadOnlyFolderIsAnUnexpectedErrorNamingTheFile) {
  // tmp.txt itself may be written: it is the folder that refuses the new file.
  std::filesystem::permissions(Output(), std::filesystem::perms(0666));
  std::filesystem::permissions(program_, std::filesystem::perms(0555));
  const ChildRun run = testing::RunGenerationInChild(Input(u"#1#", Csv("a\r\nb")), folder_,
                                                     [] { testing::BecomeNobody(); });
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kNotice);
  ASSERT_EQ(run.shown.size(), 1u);
  EXPECT_EQ(run.shown[0].kind, MessageKind::kNotice);
  // The temporary file's name is random; the rest of the text is not.
  const std::u16string& text = run.shown[0].text;
  EXPECT_TRUE(text.starts_with(kUnexpected + (u"「" + PathText(program_ / ".tmp.txt."))))
      << Utf16ToUtf8(text);
  EXPECT_TRUE(text.ends_with(u".part」を作成できませんでした（" + SystemText(EACCES) + u"）"))
      << Utf16ToUtf8(text);
  ExpectNothingLost(run);
}

// In a sticky folder anyone may create files, but only the owner of tmp.txt may replace it: the
// failure comes at the very end, after the whole temporary file was written.
TEST_F(UnwritableOutput, ATmpTxtThatMayNotBeReplacedIsAnUnexpectedErrorAndLeavesNoTemporaryFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give tmp.txt to another user";
  std::filesystem::permissions(Output(), std::filesystem::perms(0666));
  std::filesystem::permissions(program_, std::filesystem::perms(01777));
  const ChildRun run = testing::RunGenerationInChild(Input(u"#1#", Csv("a\r\nb")), folder_,
                                                     [] { testing::BecomeNobody(); });
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kNotice);
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{MessageKind::kNotice,
                                                  kUnexpected + (u"「" + PathText(Output()) +
                                                                 u"」を置き換えられませんでした（" +
                                                                 SystemText(EPERM) + u"）")}));
  ExpectNothingLost(run);
}

// A write-protected tmp.txt in a folder the user may write: a rename would replace it all the
// same, so the protection is asked for before anything is written.
TEST_F(UnwritableOutput, AWriteProtectedTmpTxtIsAnUnexpectedError) {
  std::filesystem::permissions(program_, std::filesystem::perms(0777));
  std::filesystem::permissions(Output(), std::filesystem::perms(0444));
  const ChildRun run = testing::RunGenerationInChild(Input(u"#1#", Csv("a\r\nb")), folder_,
                                                     [] { testing::BecomeNobody(); });
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{MessageKind::kNotice,
                                                  kUnexpected + (u"「" + PathText(Output()) +
                                                                 u"」に書き込めませんでした（" +
                                                                 SystemText(EACCES) + u"）")}));
  ExpectNothingLost(run);
}

struct DiskFullCase {
  const char* name;
  std::string csv;
  std::u16string event_template;
  rlim_t file_size_limit;
  GenerationOutcome::Kind kind;
  std::u16string warning;  // for a warning; a notice must say that the file could not be written
};

class DiskFull : public FaultTest, public ::testing::WithParamInterface<DiskFullCase> {};

// The file-size limit makes every write beyond it fail as a full disk does, in the child only.
TEST_P(DiskFull, KeepsTheEarlierOutputAndLeavesNoTemporaryFile) {
  const DiskFullCase& c = GetParam();
  const rlim_t limit = c.file_size_limit;
  const ChildRun run =
      testing::RunGenerationInChild(Input(c.event_template, Csv(c.csv), u"4998"), folder_, [limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fsize{limit, limit};
        setrlimit(RLIMIT_FSIZE, &fsize);
      });
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_EQ(run.kind, c.kind);
  ASSERT_EQ(run.shown.size(), 1u);
  if (c.kind == GenerationOutcome::Kind::kWarning) {
    EXPECT_EQ(run.shown[0], (ShownMessage{MessageKind::kWarning, c.warning}));
  } else {
    EXPECT_EQ(run.shown[0].kind, MessageKind::kNotice);
    EXPECT_TRUE(
        run.shown[0].text.starts_with(kUnexpected + (u"「" + PathText(program_ / ".tmp.txt."))));
    EXPECT_TRUE(
        run.shown[0].text.ends_with(u"」に書き込めませんでした（" + SystemText(EFBIG) + u"）"))
        << Utf16ToUtf8(run.shown[0].text);
  }
  ExpectNothingLost(run);
}

// 5000 lines whose events fill more than the writer's buffer, so that the disk fills while lines
// are still being read and checked, not only when the last event is written. Started at 4998,
// the last of them is event 9997.
std::string ManyLines(const std::string& last = "") {
  std::string csv;
  for (int i = 0; i < 5000; ++i) csv += std::string(200, 'f') + "\r\n";
  return csv + last;
}

INSTANTIATE_TEST_SUITE_P(
    Writes, DiskFull,
    ::testing::Values(
        DiskFullCase{"FillsWhileLinesAreStillRead", ManyLines(), u"#1#", 64 * 1024,
                     GenerationOutcome::Kind::kNotice, u""},
        DiskFullCase{"ALaterBadLineStillShowsItsWarning", ManyLines("x,y"), u"#1#", 64 * 1024,
                     GenerationOutcome::Kind::kWarning,
                     u"最大置換番号#1#　と　CSVファイル5001行目の項目数2が一致していません。\r\n"
                     u"読込を中止します。"},
        DiskFullCase{
            "ALaterEventNumberStillShowsItsWarning", ManyLines("\r\n\r\nz"), u"#1#", 64 * 1024,
            GenerationOutcome::Kind::kWarning,
            u"5003行目の作業時に条件イベント番号が9999を超えてしまいました。作業を中止します。"},
        DiskFullCase{"OneEventLargerThanTheBuffer", std::string(3 << 20, 'q'), u"#1#", 1 << 20,
                     GenerationOutcome::Kind::kNotice, u""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mogurappa
