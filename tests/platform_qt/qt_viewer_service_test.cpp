// SPDX-License-Identifier: MIT

// The viewer start on Linux. The desktop is one of the test program's own: its default editor
// for text files is a shell script registered in a private data folder, found and started by
// GIO as a user's editor is. Where the desktop names no editor a fake opener stands in for
// xdg-open and ends as each case needs, while the test's event loop goes on as the window's
// would.
#include "platform_qt/qt_viewer_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "platform/unicode.h"
#include "platform/viewer.h"
#include "platform_qt/qt_services.h"
#include "support/fake_services.h"
#include "support/printing.h"
#include "support/temp_dir.h"
#include "ui/form1.h"

namespace mogurappa {
namespace {

using test_support::FakeFileDialogs;
using test_support::FakeMessages;
using test_support::FakeOutputFolder;
using test_support::ReadBytes;
using test_support::ShownMessage;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace fs = std::filesystem;

// What the desktop knows, set before anything in the program asks GLib for its folders (GLib
// reads them once): an editor for text/plain, one for a type of the test's own that runs in a
// terminal, and nothing of the system's.
class PrivateDesktop {
 public:
  PrivateDesktop() {
    fs::create_directories(dir_ / "data/applications");
    fs::create_directories(dir_ / "config");
    fs::create_directories(dir_ / "system");
    fs::create_directories(dir_ / "no-programs");
    SetEditor("exit 0");
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Test editor\nExec='" +
                              editor().string() + "' %f\n";
    WriteBytes(dir_ / "data/applications/mogurappa-test-editor.desktop",
               entry + "MimeType=text/plain;\n");
    WriteBytes(dir_ / "data/applications/mogurappa-test-terminal-editor.desktop",
               entry + "Terminal=true\nMimeType=text/x-mogurappa-terminal;\n");
    WriteBytes(dir_ / "config/mimeapps.list",
               "[Default Applications]\ntext/plain=mogurappa-test-editor.desktop\n"
               "text/x-mogurappa-terminal=mogurappa-test-terminal-editor.desktop\n");
    setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir_ / "system").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (dir_ / "system").c_str(), 1);
    unsetenv("XDG_CURRENT_DESKTOP");
  }

  // The editor's program; the desktop entry names it, so it stays and only its body changes.
  fs::path editor() const { return dir_ / "editor"; }
  void SetEditor(const std::string& body) const {
    WriteBytes(editor(), "#!/bin/sh\n" + body + "\n");
    fs::permissions(editor(), fs::perms::owner_all);
  }
  // A folder without programs, for a PATH in which no terminal is found.
  fs::path no_programs() const { return dir_ / "no-programs"; }

 private:
  TempDir dir_;
};

const PrivateDesktop& Desktop() {
  static const PrivateDesktop desktop;
  return desktop;
}
// Made before main, so before the application object and anything else that could ask GLib.
[[maybe_unused]] const PrivateDesktop& made_before_main = Desktop();

// A type no application of the private desktop claims.
const QString kUnclaimed = QStringLiteral("application/x-mogurappa-unclaimed");

class QtViewer : public ::testing::Test {
 protected:
  // A shell script as the opener; it is run with the file as its only argument.
  QString Opener(const std::string& body) {
    const fs::path script = dir_ / "opener";
    WriteBytes(script, "#!/bin/sh\n" + body + "\n");
    fs::permissions(script, fs::perms::owner_all);
    return QString::fromStdString(script.string());
  }

  // The output file in a folder whose name a shell would take apart.
  fs::path Output() const { return dir_ / "出力 $(touch x); 'a'" / "tmp.txt"; }

  // Every opener ran its course, without a fixed wait.
  static bool Ended(const QtViewerService& viewer) {
    return QTest::qWaitFor([&] { return viewer.pending() == 0; }, 20000);
  }

  // The editor has written what it was given and ended: a process of the desktop's, which the
  // program does not follow, so the test watches for it to be gone (or a zombie of init's).
  bool EditorRanAndEnded(const fs::path& record) const {
    if (!QTest::qWaitFor([&] { return fs::exists(dir_ / "editor-pid"); }, 20000)) return false;
    if (!QTest::qWaitFor([&] { return fs::exists(record); }, 20000)) return false;
    const std::string pid = ReadBytes(dir_ / "editor-pid");
    const fs::path stat = "/proc/" + pid.substr(0, pid.find('\n')) + "/stat";
    return QTest::qWaitFor(
        [&] {
          std::ifstream in(stat);
          std::string skip, state;
          return !(in >> skip >> skip >> state) || state == "Z";
        },
        20000);
  }

  std::u16string NotOpened(const std::u16string& why) const {
    return u"想定外エラー。残念。\r\n「" + DisplayPath(Output()) +
           u"」を開くテキストエディターを起動できませんでした（" + why + u"）";
  }

  TempDir dir_;
  FakeMessages messages_;
};

TEST_F(QtViewer, TheDesktopsEditorGetsThePathAsItsOnlyArgumentAndNothingIsFollowed) {
  fs::create_directory(Output().parent_path());
  const fs::path args = dir_ / "args";
  Desktop().SetEditor("echo $$ > '" + (dir_ / "editor-pid").string() + "'; printf '%s|' \"$#\" " +
                      "\"$@\" > '" + args.string() + "'");
  QtViewerService viewer(messages_, Opener("touch '" + (dir_ / "opener-ran").string() + "'"));
  ASSERT_TRUE(viewer.OpenInViewer(Output())) << Utf16ToUtf8(viewer.error());
  EXPECT_EQ(viewer.pending(), 0);
  ASSERT_TRUE(EditorRanAndEnded(args));
  EXPECT_EQ(ReadBytes(args), "1|" + Output().string() + "|");
  EXPECT_THAT(messages_.shown, IsEmpty());
  EXPECT_FALSE(fs::exists(Output().parent_path() / "x")) << "the path went through a shell";
  EXPECT_FALSE(fs::exists(dir_ / "opener-ran")) << "the opener ran beside the desktop's editor";
}

struct EditorEndCase {
  const char* name;
  std::string end;
};

class DesktopEditorEnd : public QtViewer, public ::testing::WithParamInterface<EditorEndCase> {};

// An editor that opened the file and later ends badly (closed with an error, killed as a crash
// would) is no failure of the start: the user has seen the file.
TEST_P(DesktopEditorEnd, GivesNoNotice) {
  const fs::path shown = dir_ / "shown";
  Desktop().SetEditor("echo $$ > '" + (dir_ / "editor-pid").string() + "'; touch '" +
                      shown.string() + "'; " + GetParam().end);
  QtViewerService viewer(messages_);
  ASSERT_TRUE(viewer.OpenInViewer(Output())) << Utf16ToUtf8(viewer.error());
  ASSERT_TRUE(EditorRanAndEnded(shown));
  QTest::qWait(100);
  EXPECT_THAT(messages_.shown, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ends, DesktopEditorEnd,
                         ::testing::Values(EditorEndCase{"ExitStatusFour", "exit 4"},
                                           EditorEndCase{"Killed", "kill -9 $$"}),
                         test_support::CaseName());

// The desktop's editor runs in a terminal and there is none: GIO cannot start it, which is known
// at once and names the file the user can still open by hand.
TEST_F(QtViewer, AnEditorThatCannotStartFailsAtOnceNamingTheFile) {
  const char* path = std::getenv("PATH");
  const std::string saved = path != nullptr ? path : "";
  setenv("PATH", Desktop().no_programs().c_str(), 1);
  QtViewerService viewer(messages_, Opener("exit 0"), QStringLiteral("text/x-mogurappa-terminal"));
  const bool opened = viewer.OpenInViewer(Output());
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(opened);
  EXPECT_THAT(Utf16ToUtf8(viewer.error()),
              StartsWith(Utf16ToUtf8(QuotedPath(Output()) +
                                     u"を開くテキストエディターを起動できませんでした（" +
                                     u"Test editor：")));
  EXPECT_EQ(viewer.pending(), 0);
  EXPECT_THAT(messages_.shown, IsEmpty());
}

TEST_F(QtViewer, WithoutTheDesktopsEditorTheOpenerGetsThePathAsItsOnlyArgument) {
  fs::create_directory(Output().parent_path());
  const std::string args = (dir_ / "args").string();
  QtViewerService viewer(messages_, Opener("printf '%s|' \"$#\" \"$@\" > '" + args + "'"),
                         kUnclaimed);
  ASSERT_TRUE(viewer.OpenInViewer(Output())) << Utf16ToUtf8(viewer.error());
  ASSERT_TRUE(Ended(viewer));
  EXPECT_EQ(ReadBytes(args), "1|" + Output().string() + "|");
  EXPECT_THAT(messages_.shown, IsEmpty());
  EXPECT_FALSE(fs::exists(Output().parent_path() / "x")) << "the path went through a shell";
}

struct EndCase {
  const char* name;
  std::string body;
  std::u16string why;
};

class QtViewerEnd : public QtViewer, public ::testing::WithParamInterface<EndCase> {};

// The opener started, but could not open the file (no editor registered, say): the user learns
// that, and where tmp.txt is.
TEST_P(QtViewerEnd, AnOpenerFailingAtOnceIsTheUnexpectedErrorNamingTheFile) {
  QtViewerService viewer(messages_, Opener(GetParam().body), kUnclaimed);
  ASSERT_TRUE(viewer.OpenInViewer(Output()));
  ASSERT_TRUE(Ended(viewer));
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{MessageKind::kNotice, NotOpened(GetParam().why)}));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, QtViewerEnd,
    ::testing::Values(EndCase{"ExitStatusOne", "exit 1", u"openerが終了コード1で終わりました"},
                      EndCase{"ExitStatusFour", "echo no editor >&2; exit 4",
                              u"openerが終了コード4で終わりました"},
                      EndCase{"Killed", "kill -9 $$", u"openerが異常終了しました"}),
    test_support::CaseName());

TEST_F(QtViewer, AMissingOpenerFailsAtOnceNamingTheFile) {
  QtViewerService viewer(messages_, QString::fromStdString((dir_ / "no-such-opener").string()),
                         kUnclaimed);
  EXPECT_FALSE(viewer.OpenInViewer(Output()));
  EXPECT_EQ(viewer.error(), u"「" + DisplayPath(Output()) +
                                u"」を開くテキストエディターを起動できませんでした（no-such-"
                                u"openerが見つかりません）");
  EXPECT_EQ(viewer.pending(), 0);
  EXPECT_THAT(messages_.shown, IsEmpty());
}

// The whole way from the window's button, with an opener that waits for the test to go on: the
// events are written and the command ends while the opener still runs (a command that waited
// for it would make it give up after 20 s with status 0). How it ends then is the case's.
class WindowWithOpener : public QtViewer {
 protected:
  void Click(QtViewerService& viewer) {
    FakeOutputFolder folder(dir_.path());
    Form1 window({messages_, dialogs_, viewer, folder});
    window.SetTemplateText(u"#1#");
    WriteBytes(dir_ / "data.csv", "a\r\n");
    window.SetCsvPath(DisplayPath(dir_ / "data.csv"));
    window.show();
    window.findChild<QPushButton*>(QStringLiteral("cmdWrite"))->click();
  }
  QString WaitingOpener() {
    return Opener("i=0; while [ ! -e '" + go_.string() +
                  "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; [ -e '" + go_.string() +
                  "' ] && exit 4; exit 0");
  }

  fs::path go_ = dir_ / "go";
  FakeFileDialogs dialogs_;
};

TEST_F(WindowWithOpener, AFailureWithinTheStartTimeIsShownWithoutWaitingForIt) {
  QtViewerService viewer(messages_, WaitingOpener(), kUnclaimed);
  Click(viewer);
  EXPECT_EQ(ReadBytes(dir_ / "tmp.txt"), "\r\nCE_9000 { \r\na\r\n}\r\n\r\n\r\n");
  EXPECT_THAT(messages_.shown, IsEmpty());
  ASSERT_EQ(viewer.pending(), 1);
  WriteBytes(go_, "");
  ASSERT_TRUE(Ended(viewer));
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{MessageKind::kNotice,
                                       u"想定外エラー。残念。\r\n" + QuotedPath(dir_ / "tmp.txt") +
                                           u"を開くテキストエディターを起動できませんでした（opener"
                                           u"が終了コード4で終わりました）"}));
}

// Under a bare window manager xdg-open runs the editor itself and passes on its status: an end
// after the start time is the editor's (closed with an error, or killed an hour on).
TEST_F(WindowWithOpener, AFailureAfterTheStartTimeIsTheEditorsAndGivesNoNotice) {
  QtViewerService viewer(messages_, WaitingOpener(), kUnclaimed);
  Click(viewer);
  ASSERT_EQ(viewer.pending(), 1);
  QTest::qWait(static_cast<int>(kOpenerStartTime.count()) + 200);
  WriteBytes(go_, "");
  ASSERT_TRUE(Ended(viewer));
  EXPECT_THAT(messages_.shown, IsEmpty());
}

}  // namespace
}  // namespace mogurappa
