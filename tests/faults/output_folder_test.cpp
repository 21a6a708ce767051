// SPDX-License-Identifier: MIT

// Output that cannot be written: a folder the run may not write into, a read-only or full file
// system, a folder in the place of tmp.txt, a tmp.txt it may not replace, and a disk that fills
// while the events are written.
#include "platform/output_folder.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "fault_fixture.h"
#include "platform/system_reason.h"
#include "support/file_size_limit.h"
#include "support/printing.h"

namespace mogurappa {
namespace {

using test_support::ChildRun;
using test_support::FaultTest;
using test_support::kUnexpected;
using test_support::PathText;
using test_support::ShownMessage;
using ::testing::ElementsAre;

std::u16string SystemText(int err) { return Utf8ToUtf16(std::strerror(err)); }

std::u16string NotWritten(const std::filesystem::path& file, std::u16string_view why) {
  return kUnexpected +
         (u"「" + PathText(file) + u"」に書き込めませんでした（" + std::u16string(why) + u"）");
}

std::vector<std::string> LeftoverTemporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::string> left;
  for (const std::string& name : test_support::EntriesOf(folder)) {
    if (name.ends_with(".part")) left.push_back(name);
  }
  return left;
}

struct UnwritableCase {
  const char* name;
  // Runs in the test first, then in the child before the run; false there: the case cannot be
  // made on this machine.
  std::function<void(const std::filesystem::path& program)> arrange;
  std::function<bool(const std::filesystem::path& program)> prepare;
  std::u16string_view reason;
  bool earlier_output_visible = true;  // false where the child's own mount hides it
  bool names_folder = false;           // the folder refuses the new file: the user must see that
};

// A mount of the child's own, which neither the test nor any other process sees.
bool MountPrivately(const char* source, const std::filesystem::path& target, const char* type,
                    unsigned long flags, const char* options) {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount(source, target.c_str(), type, flags, options) == 0;
}

bool ReadOnlyBind(const std::filesystem::path& folder) {
  return MountPrivately(folder.c_str(), folder, nullptr, MS_BIND, nullptr) &&
         ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool SmallDisk(const std::filesystem::path& folder) {
  if (!MountPrivately("none", folder, "tmpfs", 0, "size=64k")) return false;
  test_support::WriteBytes(folder / "tmp.txt", test_support::kEarlierOutput);
  return true;
}

class UnwritableOutput : public FaultTest, public ::testing::WithParamInterface<UnwritableCase> {};

// The description names tmp.txt, never the temporary file the run writes first, and gives the
// reason in Japanese.
TEST_P(UnwritableOutput, IsAnUnexpectedErrorNamingTmpTxt) {
  const UnwritableCase& c = GetParam();
  if (c.arrange) c.arrange(program_);
  std::string csv;
  for (int i = 0; i < 2000; ++i) csv += std::string(100, 'f') + "\r\n";
  const auto prepare = c.prepare;
  const std::filesystem::path program = program_;
  const ChildRun run = test_support::RunGenerationInChild(Input(u"0", u"#1#", Csv(csv)), folder_,
                                                          [prepare, program] {
                                                            if (!prepare(program)) ::_exit(77);
                                                          });
  if (!run.completed && run.failure.ends_with("status 77")) {
    GTEST_SKIP() << "this machine cannot make the case: " << run.failure;
  }
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kNotice);
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{
                             MessageKind::kNotice,
                             NotWritten(c.names_folder ? program_ : Output(), c.reason)}));
  EXPECT_THAT(run.opened, ::testing::IsEmpty());
  EXPECT_THAT(LeftoverTemporaryFiles(program_), ::testing::IsEmpty());
  if (c.earlier_output_visible) {
    EXPECT_EQ(test_support::ReadBytes(Output()), test_support::kEarlierOutput);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, UnwritableOutput,
    ::testing::Values(
        // Permissions bind only a process that is not root, so the run gives up root first.
        // tmp.txt itself may be written: it is the folder that refuses the new file.
        UnwritableCase{"ReadOnlyFolder",
                       [](const auto& program) {
                         std::filesystem::permissions(program / "tmp.txt",
                                                      std::filesystem::perms(0666));
                         std::filesystem::permissions(program, std::filesystem::perms(0555));
                       },
                       [](const auto&) {
                         test_support::BecomeNobody();
                         return true;
                       },
                       reason::kNoPermission, true, true},
        UnwritableCase{"ReadOnlyFileSystem", nullptr, ReadOnlyBind, reason::kReadOnly},
        UnwritableCase{"DiskFull", nullptr, SmallDisk, reason::kDiskFull, false}),
    test_support::CaseName());

// In a sticky folder anyone may create files, but only the owner of tmp.txt may replace it: the
// failure comes at the very end, after the whole temporary file was written.
TEST_F(FaultTest, ATmpTxtThatMayNotBeReplacedIsAnUnexpectedErrorAndLeavesNoTemporaryFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give tmp.txt to another user";
  std::filesystem::permissions(Output(), std::filesystem::perms(0666));
  std::filesystem::permissions(program_, std::filesystem::perms(01777));
  const ChildRun run = test_support::RunGenerationInChild(
      Input(u"9000", u"#1#", Csv("a\r\nb")), folder_, [] { test_support::BecomeNobody(); });
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kNotice);
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{MessageKind::kNotice,
                                                  kUnexpected + (u"「" + PathText(Output()) +
                                                                 u"」を置き換えられませんでした（" +
                                                                 reason::kNoPermission + u"）")}));
  ExpectNothingLost(run);
}

// A write-protected tmp.txt in a folder the user may write: a rename would replace it all the
// same, so the protection is asked for before anything is written.
TEST_F(FaultTest, AWriteProtectedTmpTxtIsAnUnexpectedError) {
  std::filesystem::permissions(program_, std::filesystem::perms(0777));
  std::filesystem::permissions(Output(), std::filesystem::perms(0444));
  const ChildRun run = test_support::RunGenerationInChild(
      Input(u"9000", u"#1#", Csv("a\r\nb")), folder_, [] { test_support::BecomeNobody(); });
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{MessageKind::kNotice,
                                                  NotWritten(Output(), reason::kNoPermission)}));
  ExpectNothingLost(run);
}

// Root may write anywhere, but an installed copy still leaves the system's folders alone: the
// events go to root's own data folder, and that is the file the viewer opens.
TEST(InstalledCopy, RunByRootWritesToTheUsersDataFolderAndOpensThatFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "shows what root's run does";
  test_support::TempDir dir;
  const std::filesystem::path bin = dir / "prefix" / "bin";
  std::filesystem::create_directories(bin);
  test_support::WriteBytes(dir / "data.csv", "a\r\n");
  test_support::FakeProgramFolder program(bin);
  OutputFolderLocator locator(program, {dir / "prefix"});
  const std::string data_home = (dir / "data").string();
  const ChildRun run = test_support::RunGenerationInChild(
      GenerationInput{u"9000", u"#1#", PathText(dir / "data.csv"), true, false}, locator,
      [data_home] { ::setenv("XDG_DATA_HOME", data_home.c_str(), 1); });
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown, ::testing::IsEmpty());
  const std::filesystem::path written = dir / "data" / "mogurappa" / "tmp.txt";
  EXPECT_EQ(test_support::ReadBytes(written), "\r\nCE_9000 { \r\na\r\n}\r\n\r\n\r\n");
  EXPECT_THAT(run.opened, ElementsAre(written));
  EXPECT_TRUE(std::filesystem::is_empty(bin));
}

struct DiskFullCase {
  const char* name;
  std::string csv;
  std::u16string event_template;
  std::size_t file_size_limit;
  GenerationOutcome::Kind kind;
  std::u16string warning;  // for a warning; a notice must say that the file could not be written
};

class DiskFull : public FaultTest, public ::testing::WithParamInterface<DiskFullCase> {};

// The file-size limit makes every write beyond it fail as a full disk does, in the child only.
TEST_P(DiskFull, KeepsTheEarlierOutputAndLeavesNoTemporaryFile) {
  const DiskFullCase& c = GetParam();
  const std::size_t limit = c.file_size_limit;
  const ChildRun run =
      test_support::RunGenerationInChild(Input(u"4998", c.event_template, Csv(c.csv)), folder_,
                                         [limit] { test_support::LimitFileSize(limit); });
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_EQ(run.kind, c.kind);
  ASSERT_EQ(run.shown.size(), 1u);
  if (c.kind == GenerationOutcome::Kind::kWarning) {
    EXPECT_EQ(run.shown[0], (ShownMessage{MessageKind::kWarning, c.warning}));
  } else {
    EXPECT_EQ(run.shown[0].kind, MessageKind::kNotice);
    // A size limit is no reason of the common kind: the system's own text.
    EXPECT_EQ(run.shown[0].text, NotWritten(Output(), SystemText(EFBIG)));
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
    test_support::CaseName());

}  // namespace
}  // namespace mogurappa
