// SPDX-License-Identifier: MIT

// Files handed to the window from outside (its command line, a drop), and the folder the file
// chooser remembers from one run to the next.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "settings/file_chooser.h"
#include "settings/settings_commands.h"
#include "support/fake_settings_window.h"
#include "support/printing.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

using test_support::FakeSettingsWindow;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Drives OpenGivenFile and the chooser's folder memory against a fake window, then compares its
// fields, the messages shown and the dialog requests. A path ending in .mgp is loaded as settings,
// while another file becomes the CSV path; on success either one is left in dlgMain as the last
// choice. The FolderMemory tests attach a fake memory to the chooser before its first dialog and
// queue the answers that the dialogs take in order.
std::u16string Text(const std::filesystem::path& path) { return DisplayPath(path); }

TEST(OpenGivenFile, ASettingsFileIsLoadedInAnyCaseOfItsSuffix) {
  TempDir dir;
  for (const char* name : {"work.mgp", "WORK.MGP", "w.Mgp"}) {
    // The lines are start number, CSV path, comma, tab and template. The relative in.csv must come
    // back joined to the settings file's folder.
    WriteBytes(dir / name, "0042\r\nin.csv\r\nFalse\r\nTrue\r\nT=#1#\r\n");
    FakeSettingsWindow window;
    OpenGivenFile(window, Text(dir / name));
    EXPECT_EQ(window.start_number, u"0042") << name;
    EXPECT_EQ(window.csv_path, Text(dir / "in.csv"));
    EXPECT_FALSE(window.comma);
    EXPECT_TRUE(window.tab);
    EXPECT_EQ(window.event_template, u"T=#1#");
    EXPECT_THAT(window.message_service.shown, IsEmpty());
    EXPECT_THAT(window.dialogs.requests, IsEmpty());
    // The next dialog offers it, as after 設定読込.
    EXPECT_EQ(window.dlgMain().file_name(), Text(dir / name));
  }
}

TEST(OpenGivenFile, ARefusedSettingsFileIsReportedAndChangesNothing) {
  TempDir dir;
  WriteBytes(dir / "bad.mgp", "1\r\np\r\nyes\r\n");
  std::filesystem::create_directory(dir / "folder.mgp");
  // Three different failures: a third line that is no truth value, a file that does not exist, and
  // a folder. Loading through the dialog passes over the last two in silence; a file given from
  // outside must produce a warning.
  for (const char* name : {"bad.mgp", "missing.mgp", "folder.mgp"}) {
    FakeSettingsWindow window;
    window.event_template = u"kept";
    OpenGivenFile(window, Text(dir / name));
    ASSERT_THAT(window.message_service.shown, SizeIs(1)) << name;
    EXPECT_EQ(window.message_service.shown[0].kind, MessageKind::kWarning);
    EXPECT_TRUE(window.message_service.shown[0].text.starts_with(
        u"設定ファイルを読み込めませんでした。\r\n"));
    // The fake window's starting values. The first two lines of bad.mgp are well formed, so this
    // also shows that nothing is applied before the whole file is accepted.
    EXPECT_EQ(window.start_number, u"9000");
    EXPECT_EQ(window.csv_path, u"");
    EXPECT_EQ(window.event_template, u"kept");
    EXPECT_EQ(window.dlgMain().file_name(), u"");
  }
}

TEST(OpenGivenFile, AnyOtherFileBecomesTheCsvPathInFull) {
  TempDir dir;
  const std::filesystem::path here = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is changed just for the call and put
  // back before the checks.
  std::filesystem::current_path(dir.path());
  FakeSettingsWindow window;
  window.event_template = u"kept";
  OpenGivenFile(window, u"data.csv");
  std::filesystem::current_path(here);
  // The temporary folder may be reached through a symbolic link, which the current folder's path
  // has resolved. Only the folder is made canonical, because data.csv is never created and
  // canonical() fails on a missing file.
  const std::u16string full = Text(std::filesystem::canonical(dir.path()) / "data.csv");
  EXPECT_EQ(window.csv_path, full);
  EXPECT_EQ(window.dlgMain().file_name(), full);
  EXPECT_EQ(window.event_template, u"kept");
  EXPECT_THAT(window.message_service.shown, IsEmpty());
}

// RememberFolder only records its argument and does not change what RememberedFolder returns. A
// test can thus tell an offer that comes from the memory from one that comes from the last choice.
class FakeFolderMemory : public FolderMemory {
 public:
  std::u16string RememberedFolder() override { return folder; }
  void RememberFolder(std::u16string_view chosen) override { remembered.emplace_back(chosen); }
  std::u16string folder;
  std::vector<std::u16string> remembered;
};

TEST(FolderMemory, TheFirstDialogOpensInTheRememberedFolderThenOffersTheChoice) {
  TempDir dir;
  FakeSettingsWindow window;
  FakeFolderMemory memory;
  memory.folder = Text(dir.path());
  window.dlgMain().SetFolderMemory(&memory);
  const std::u16string chosen = Text(dir / "sub" / "s.mgp");
  window.dialogs.answers = {std::nullopt, chosen, std::nullopt};
  LoadSettings(window);  // cancelled: nothing chosen yet
  LoadSettings(window);
  SaveSettings(window);
  ASSERT_THAT(window.dialogs.requests, SizeIs(3));
  EXPECT_EQ(window.dialogs.requests[0].initial_name, memory.folder);
  EXPECT_EQ(window.dialogs.requests[1].initial_name, memory.folder);
  EXPECT_EQ(window.dialogs.requests[2].initial_name, chosen);
  // Of three dialogs only the second was answered, so there is one entry, and it is the folder
  // without the file name. The folder "sub" does not exist: choosing is enough, even if nothing
  // could be loaded.
  EXPECT_THAT(memory.remembered, ElementsAre(Text(dir / "sub")));
}

// The settings name the Save dialog makes from the last choice is no name for a folder.
TEST(FolderMemory, TheSaveDialogOpensInTheFolderWithoutANameMadeUp) {
  TempDir dir;
  FakeSettingsWindow window;
  FakeFolderMemory memory;
  memory.folder = Text(dir / "work");
  window.dlgMain().SetFolderMemory(&memory);
  SaveSettings(window);
  ASSERT_THAT(window.dialogs.requests, SizeIs(1));
  EXPECT_EQ(window.dialogs.requests[0].initial_name, memory.folder);
}

TEST(FolderMemory, AFileGivenFromOutsideCountsAsChosen) {
  TempDir dir;
  FakeSettingsWindow window;
  FakeFolderMemory memory;
  memory.folder = u"/elsewhere";
  window.dlgMain().SetFolderMemory(&memory);
  OpenGivenFile(window, Text(dir / "data.csv"));
  window.dialogs.answers = {std::nullopt};
  LoadSettings(window);
  ASSERT_THAT(window.dialogs.requests, SizeIs(1));
  // The given file takes precedence over the remembered /elsewhere, although it was never picked
  // in a dialog.
  EXPECT_EQ(window.dialogs.requests[0].initial_name, Text(dir / "data.csv"));
  EXPECT_THAT(memory.remembered, ElementsAre(Text(dir.path())));
}

}  // namespace
}  // namespace mogurappa
