// SPDX-License-Identifier: MIT

// A CSV path that is not a regular file to read: a device or a FIFO from the start, or a file
// that vanishes or changes into something else after the exists check passed. None of them may
// hang the run or lose the earlier output.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "fault_fixture.h"
#include "platform/system_reason.h"
#include "support/printing.h"

namespace mogurappa {
namespace {

using test_support::ChildRun;
using test_support::FaultTest;
using test_support::kUnexpected;
using test_support::PathText;
using test_support::ShownMessage;
using ::testing::ElementsAre;

// The run asks for the output folder after the exists check and before it opens the CSV file:
// this stand-in changes the file at exactly that moment, a real race of the kind another program
// could cause.
class FolderThatChangesTheCsv : public OutputFolderService {
 public:
  FolderThatChangesTheCsv(std::filesystem::path folder, std::function<void()> change)
      : folder_(std::move(folder)), change_(std::move(change)) {}
  std::optional<std::filesystem::path> OutputFolder() override {
    change_();
    return folder_;
  }
  const std::u16string& error() const override { return error_; }

 private:
  std::filesystem::path folder_;
  std::u16string error_;
  std::function<void()> change_;
};

struct ChangeCase {
  const char* name;
  std::function<void(const std::filesystem::path& csv)> change;
  std::u16string description;  // after the file's name in 「」
};

void Replace(const std::filesystem::path& csv, const std::function<void()>& make) {
  std::filesystem::remove(csv);
  make();
}

const std::u16string kNotARegularFile = u"」は通常のファイルではありません。";

class CsvChangesAfterTheExistsCheck : public FaultTest,
                                      public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(CsvChangesAfterTheExistsCheck, IsAnUnexpectedErrorThatKeepsTheEarlierOutput) {
  const ChangeCase& c = GetParam();
  const std::filesystem::path csv = Csv("a\r\nb\r\n");
  FolderThatChangesTheCsv folder(program_, [&] { c.change(csv); });
  const ChildRun run = test_support::RunGenerationInChild(Input(u"9000", u"#1#", csv), folder);
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kNotice);
  EXPECT_THAT(run.shown,
              ElementsAre(ShownMessage{MessageKind::kNotice,
                                       kUnexpected + (u"「" + PathText(csv) + c.description)}));
  ExpectNothingLost(run);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CsvChangesAfterTheExistsCheck,
    ::testing::Values(
        ChangeCase{"Vanishes", [](const auto& csv) { std::filesystem::remove(csv); },
                   u"」を開けませんでした（" + std::u16string(reason::kNotFound) + u"）"},
        ChangeCase{
            "TurnsIntoAFolder",
            [](const auto& csv) { Replace(csv, [&] { std::filesystem::create_directory(csv); }); },
            kNotARegularFile},
        // Opening a FIFO waits for a writer, and reading it waits for data: either would hang.
        ChangeCase{"TurnsIntoAFifo",
                   [](const auto& csv) { Replace(csv, [&] { ::mkfifo(csv.c_str(), 0600); }); },
                   kNotARegularFile},
        // Reading /dev/zero never ends and would take all memory for one endless line.
        ChangeCase{"TurnsIntoALinkToDevZero",
                   [](const auto& csv) {
                     Replace(csv, [&] { std::filesystem::create_symlink("/dev/zero", csv); });
                   },
                   kNotARegularFile},
        ChangeCase{"TurnsIntoALinkToDevNull",
                   [](const auto& csv) {
                     Replace(csv, [&] { std::filesystem::create_symlink("/dev/null", csv); });
                   },
                   kNotARegularFile}),
    test_support::CaseName());

// A CSV in a folder the user may not enter is there all the same: the run says why it cannot be
// reached, not that it does not exist.
TEST_F(FaultTest, ACsvInAFolderThatMayNotBeEnteredIsReportedWithTheReason) {
  std::filesystem::create_directory(dir_ / "locked");
  test_support::WriteBytes(dir_ / "locked" / "data.csv", "a\r\n");
  std::filesystem::permissions(dir_ / "locked", std::filesystem::perms::none);
  const std::filesystem::path csv = dir_ / "locked" / "data.csv";
  const ChildRun run = test_support::RunGenerationInChild(Input(u"9000", u"#1#", csv), folder_,
                                                          [] { test_support::BecomeNobody(); });
  std::filesystem::permissions(dir_ / "locked", std::filesystem::perms::owner_all);
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{
                             MessageKind::kNotice,
                             kUnexpected + (u"「" + PathText(csv) + u"」を開けませんでした（" +
                                            reason::kNoPermission + u"）")}));
  ExpectNothingLost(run);
}

struct DeviceCase {
  const char* name;
  std::function<std::filesystem::path(const std::filesystem::path& dir)> make;
};

class CsvIsNoRegularFile : public FaultTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(CsvIsNoRegularFile, IsReportedAsMissingWithoutReadingIt) {
  const std::filesystem::path csv = GetParam().make(dir_.path());
  const ChildRun run = test_support::RunGenerationInChild(Input(u"9000", u"#1#", csv), folder_);
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_EQ(run.kind, GenerationOutcome::Kind::kWarning);
  EXPECT_THAT(run.shown,
              ElementsAre(ShownMessage{MessageKind::kWarning, u"CSVファイルが存在しません"}));
  ExpectNothingLost(run);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CsvIsNoRegularFile,
    ::testing::Values(
        DeviceCase{"DevZero", [](const auto&) { return std::filesystem::path("/dev/zero"); }},
        DeviceCase{"DevNull", [](const auto&) { return std::filesystem::path("/dev/null"); }},
        DeviceCase{"LinkToDevZero",
                   [](const auto& dir) {
                     std::filesystem::create_symlink("/dev/zero", dir / "zero.csv");
                     return dir / "zero.csv";
                   }},
        DeviceCase{"LinkToAFifo",
                   [](const auto& dir) {
                     ::mkfifo((dir / "fifo").c_str(), 0600);
                     std::filesystem::create_symlink(dir / "fifo", dir / "fifo.csv");
                     return dir / "fifo.csv";
                   }},
        DeviceCase{"DanglingLink",
                   [](const auto& dir) {
                     std::filesystem::create_symlink(dir / "gone", dir / "gone.csv");
                     return dir / "gone.csv";
                   }}),
    test_support::CaseName());

}  // namespace
}  // namespace mogurappa
