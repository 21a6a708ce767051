// SPDX-License-Identifier: MIT

// Settings files that cannot be written or read: a folder the user may not write into, a file
// that may not be replaced, a file the user may not read, and files of one line of 100 MiB. Each
// command runs in a child process; an earlier settings file is byte for byte as it was, no
// temporary file is left, and a failed load leaves every control as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "fault_fixture.h"
#include "platform/system_reason.h"
#include "repeated_file.h"
#include "settings/settings_commands.h"
#include "support/fake_settings_window.h"
#include "support/printing.h"

namespace mogurappa {
namespace {

using test_support::EntriesOf;
using test_support::FakeSettingsWindow;
using test_support::PathText;
using test_support::Repeated;
using test_support::ShownMessage;
using test_support::WriteRepeated;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The controls as the settings commands see them.
struct Controls {
  std::u16string start_number;
  std::u16string csv_path;
  bool comma = false;
  bool tab = false;
  std::u16string event_template;
  bool operator==(const Controls&) const = default;
};

void PrintTo(const Controls& c, std::ostream* os) {
  *os << "{\"" << Utf16ToUtf8(c.start_number) << "\", \"" << Utf16ToUtf8(c.csv_path) << "\", "
      << (c.comma ? "comma" : "-") << ", " << (c.tab ? "tab" : "-") << ", "
      << c.event_template.size() << " code units of template}";
}

const Controls kBefore{u"12", u"C:\\データ\\a.csv", false, true, u"名前=#1#\r\n"};

enum class Command { kSave, kLoad };

struct SettingsRun {
  bool completed = false;
  std::string failure;
  std::vector<ShownMessage> shown;
  Controls after;
  long peak_memory_kib = 0;
};

void PutText(std::string& out, const std::u16string& text) {
  test_support::PutBytes(out, text.data(), text.size() * sizeof(char16_t));
}

bool GetText(test_support::ReportReader& reader, std::u16string& text) {
  std::string bytes;
  if (!reader.Bytes(bytes)) return false;
  text.assign(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  return true;
}

// The command on a window that shows kBefore, with the dialog answering `chosen`; prepare runs
// in the child first (give up root, say).
SettingsRun RunInChild(Command command, const std::filesystem::path& chosen,
                       const std::function<void()>& prepare = {}) {
  const test_support::ChildProcess process = test_support::RunInChild([&] {
    if (prepare) prepare();
    FakeSettingsWindow window;
    window.start_number = kBefore.start_number;
    window.csv_path = kBefore.csv_path;
    window.comma = kBefore.comma;
    window.tab = kBefore.tab;
    window.event_template = kBefore.event_template;
    window.dialogs.answers.push_back(PathText(chosen));
    command == Command::kSave ? SaveSettings(window) : LoadSettings(window);
    std::string report;
    test_support::PutNumber(report, window.message_service.shown.size());
    for (const ShownMessage& m : window.message_service.shown) {
      test_support::PutNumber(report, static_cast<std::uint64_t>(m.kind));
      PutText(report, m.text);
    }
    PutText(report, window.start_number);
    PutText(report, window.csv_path);
    test_support::PutNumber(report, window.comma);
    test_support::PutNumber(report, window.tab);
    PutText(report, window.event_template);
    return report;
  });
  SettingsRun run;
  run.peak_memory_kib = process.peak_memory_kib;
  run.failure = process.failure;
  if (!process.exited) return run;
  test_support::ReportReader reader(process.report);
  std::uint64_t count = 0, comma = 0, tab = 0;
  if (!reader.Number(count)) return run;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t kind = 0;
    std::u16string text;
    if (!reader.Number(kind) || !GetText(reader, text)) return run;
    run.shown.push_back({static_cast<MessageKind>(kind), std::move(text)});
  }
  if (!GetText(reader, run.after.start_number) || !GetText(reader, run.after.csv_path) ||
      !reader.Number(comma) || !reader.Number(tab) || !GetText(reader, run.after.event_template)) {
    run.failure = "the run's report is incomplete";
    return run;
  }
  run.after.comma = comma != 0;
  run.after.tab = tab != 0;
  run.completed = true;
  return run;
}

void BecomeNobody() { test_support::BecomeNobody(); }

// A folder holding an earlier settings file.
class SettingsFault : public ::testing::Test {
 protected:
  SettingsFault() : folder_(dir_ / "settings") {
    std::filesystem::create_directory(folder_);
    test_support::WriteBytes(Earlier(), kEarlierBytes);
  }

  std::filesystem::path Earlier() const { return folder_ / "old.mgp"; }

  void ExpectEarlierFileKept() {
    EXPECT_EQ(test_support::ReadBytes(Earlier()), kEarlierBytes);
    EXPECT_THAT(EntriesOf(folder_), ElementsAre("old.mgp"));
  }

  static constexpr char kEarlierBytes[] = "9000\r\n\r\nTrue\r\nFalse\r\n\x96\xbc=#1#\r\n";
  test_support::TempDir dir_;
  std::filesystem::path folder_;
};

std::u16string NotSaved(const std::filesystem::path& file, std::u16string_view what,
                        std::u16string_view why) {
  return u"設定ファイルを保存できませんでした。\r\n「" + PathText(file) + u"」" +
         std::u16string(what) + u"（" + std::u16string(why) + u"）";
}

struct SaveFaultCase {
  const char* name;
  std::string chosen;  // in the settings folder
  std::function<void(const std::filesystem::path& folder)> arrange;
  bool as_nobody;
  std::u16string_view what;
  std::u16string_view reason;
  bool names_folder = false;  // the folder refuses the new file, so the description names it
};

class SaveFault : public SettingsFault, public ::testing::WithParamInterface<SaveFaultCase> {};

// The description names the file the user chose, never the temporary file written first, and
// gives the reason in Japanese. Permissions bind only a process that is not root.
TEST_P(SaveFault, NamesTheChosenFileWithAJapaneseReason) {
  const SaveFaultCase& c = GetParam();
  if (c.arrange) c.arrange(folder_);
  const std::filesystem::path chosen = folder_ / c.chosen;
  const SettingsRun run = RunInChild(Command::kSave, chosen, c.as_nobody ? BecomeNobody : nullptr);
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{
                             MessageKind::kWarning,
                             NotSaved(c.names_folder ? folder_ : chosen, c.what, c.reason)}));
  EXPECT_EQ(run.after, kBefore);
  EXPECT_EQ(test_support::ReadBytes(Earlier()), kEarlierBytes);
}

// A folder of the chosen name is no file to replace, and the save says so before writing.
TEST_F(SettingsFault, AFolderOfTheChosenNameIsNotAFile) {
  const std::filesystem::path chosen = folder_ / "dir.mgp";
  std::filesystem::create_directory(chosen);
  const SettingsRun run = RunInChild(Command::kSave, chosen);
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{MessageKind::kWarning,
                                                  u"設定ファイルを保存できませんでした。\r\n「" +
                                                      PathText(chosen) +
                                                      u"」は通常のファイルではありません。"}));
  EXPECT_THAT(EntriesOf(folder_), ::testing::UnorderedElementsAre("old.mgp", "dir.mgp"));
}

const auto kReadOnlyFolder = [](const std::filesystem::path& folder) {
  // The earlier file itself may be written: it is the folder that refuses the new file.
  std::filesystem::permissions(folder / "old.mgp", std::filesystem::perms(0666));
  std::filesystem::permissions(folder, std::filesystem::perms(0555));
};

INSTANTIATE_TEST_SUITE_P(
    Reasons, SaveFault,
    ::testing::Values(
        SaveFaultCase{"ReplacingInAReadOnlyFolder", "old.mgp", kReadOnlyFolder, true,
                      u"に書き込めませんでした", reason::kNoPermission, true},
        SaveFaultCase{"NewFileInAReadOnlyFolder", "new.mgp", kReadOnlyFolder, true,
                      u"に書き込めませんでした", reason::kNoPermission, true},
        SaveFaultCase{"MissingFolder", "gone/new.mgp", nullptr, false, u"に書き込めませんでした",
                      reason::kNotFound},
        // The temporary file's name is kept short, so the chosen name itself is too long.
        SaveFaultCase{"NameTooLong", std::string(300, 'n') + ".mgp", nullptr, false,
                      u"を置き換えられませんでした", reason::kNameTooLong}),
    test_support::CaseName());

// A name near the system's limit still leaves room for the temporary file beside it.
TEST_F(SettingsFault, ANameNearTheLimitIsSaved) {
  const std::filesystem::path chosen = folder_ / (std::string(251, 'n') + ".mgp");
  const SettingsRun run = RunInChild(Command::kSave, chosen);
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown, IsEmpty());
  EXPECT_EQ(test_support::ReadBytes(chosen).substr(0, 4), "12\r\n");
  EXPECT_THAT(EntriesOf(folder_),
              ::testing::UnorderedElementsAre("old.mgp", chosen.filename().string()));
}

// In a sticky folder anyone may create files, but only a file's owner may replace it: the
// failure comes at the very end, after the whole temporary file was written.
TEST_F(SettingsFault, AFileThatMayNotBeReplacedIsReportedAndLeavesNoTemporaryFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  std::filesystem::permissions(Earlier(), std::filesystem::perms(0666));
  std::filesystem::permissions(folder_, std::filesystem::perms(01777));
  const SettingsRun run = RunInChild(Command::kSave, Earlier(), BecomeNobody);
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown,
              ElementsAre(ShownMessage{MessageKind::kWarning,
                                       u"設定ファイルを保存できませんでした。\r\n「" +
                                           PathText(Earlier()) + u"」を置き換えられませんでした（" +
                                           reason::kNoPermission + u"）"}));
  ExpectEarlierFileKept();
}

// The folder lets the user create and rename files, but the file itself is write-protected:
// a rename would replace it all the same, so the protection is asked for first.
TEST_F(SettingsFault, AWriteProtectedFileIsNotReplaced) {
  std::filesystem::permissions(folder_, std::filesystem::perms(0777));
  std::filesystem::permissions(Earlier(), std::filesystem::perms(0444));
  const SettingsRun run = RunInChild(Command::kSave, Earlier(), BecomeNobody);
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{
                             MessageKind::kWarning,
                             u"設定ファイルを保存できませんでした。\r\n「" + PathText(Earlier()) +
                                 u"」に書き込めませんでした（" + reason::kNoPermission + u"）"}));
  ExpectEarlierFileKept();
}

TEST_F(SettingsFault, AFileThatMayNotBeReadIsReportedAndChangesNoControl) {
  std::filesystem::permissions(Earlier(), std::filesystem::perms::none);
  const SettingsRun run = RunInChild(Command::kLoad, Earlier(), BecomeNobody);
  ASSERT_TRUE(run.completed) << run.failure;
  EXPECT_THAT(run.shown, ElementsAre(ShownMessage{
                             MessageKind::kWarning,
                             u"設定ファイルを読み込めませんでした。\r\n「" + PathText(Earlier()) +
                                 u"」を開けませんでした（" + reason::kNoPermission + u"）"}));
  EXPECT_EQ(run.after, kBefore);
  std::filesystem::permissions(Earlier(), std::filesystem::perms::owner_read);
  ExpectEarlierFileKept();
}

// 100 MiB of "abc" and a Japanese character, so that characters of two bytes lie across every
// block the reader takes in.
const std::string kPattern = "abc\x82\xa0";
constexpr std::size_t kLineRepeats = (100u << 20) / 5;

struct HugeLineCase {
  const char* name;
  Repeated file;
  Controls after;
  std::vector<ShownMessage> shown;
};

class HugeSettingsLine : public SettingsFault,
                         public ::testing::WithParamInterface<HugeLineCase> {};

TEST_P(HugeSettingsLine, LoadsAsItsLinesSay) {
  const HugeLineCase& c = GetParam();
  const std::filesystem::path file = folder_ / "huge.mgp";
  WriteRepeated(file, c.file);
  const SettingsRun run = RunInChild(Command::kLoad, file);
  ASSERT_TRUE(run.completed) << run.failure;
  std::cout << "[ measured ] peak memory of the load (" << c.name
            << "): " << run.peak_memory_kib / 1024 << " MiB\n";
  RecordProperty("peak_memory_kib", std::to_string(run.peak_memory_kib));
  EXPECT_EQ(run.shown, c.shown);
  EXPECT_EQ(run.after, c.after);
  EXPECT_EQ(test_support::ReadBytes(Earlier()), kEarlierBytes);
  EXPECT_THAT(EntriesOf(folder_), ::testing::UnorderedElementsAre("old.mgp", "huge.mgp"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, HugeSettingsLine,
    ::testing::Values(
        // A valid file of one line: the start-number box keeps its first 4 characters, and
        // the template, which the file does not have, becomes empty.
        HugeLineCase{"TheOnlyLineIsTheStartNumber",
                     {"", kPattern, kLineRepeats, ""},
                     {u"abcあ", kBefore.csv_path, kBefore.comma, kBefore.tab, u""},
                     {}},
        HugeLineCase{"AThirdLineOfNoTruthValueChangesNothing",
                     {"1\r\np\r\n", kPattern, kLineRepeats, "\r\nFalse\r\nT\r\n"},
                     kBefore,
                     {{MessageKind::kWarning,
                       u"設定ファイルを読み込めませんでした。\r\n"
                       u"3行目がTrue、Falseまたは数値ではありません。"}}},
        // A number of 100 MiB digits, all but the last zero: not zero, so true.
        HugeLineCase{"AThirdLineThatIsOneLongNumber",
                     {"1\r\n/p\r\n", "0", 100u << 20, "1\r\nFalse\r\n"},
                     {u"1", u"/p", true, false, u""},
                     {}}),
    test_support::CaseName());

}  // namespace
}  // namespace mogurappa
