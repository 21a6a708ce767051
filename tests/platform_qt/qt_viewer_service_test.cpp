// SPDX-License-Identifier: MIT

// The viewer start on Linux, followed to its end: a fake opener stands in for xdg-open and ends
// as each case needs, while the test's event loop goes on as the window's would.
#include "platform_qt/qt_viewer_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPushButton>
#include <QTest>

#include "platform/unicode.h"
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
using ::testing::IsEmpty;

namespace fs = std::filesystem;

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

  // Every start ran its course, without a fixed wait.
  static bool Ended(const QtViewerService& viewer) {
    return QTest::qWaitFor([&] { return viewer.pending() == 0; }, 20000);
  }

  std::u16string NotOpened(const std::u16string& why) const {
    return u"想定外エラー。残念。\r\n「" + DisplayPath(Output()) +
           u"」を開くテキストエディターを起動できませんでした（" + why + u"）";
  }

  TempDir dir_;
  FakeMessages messages_;
};

TEST_F(QtViewer, TheOpenerGetsThePathAsItsOnlyArgumentAndSuccessSaysNothing) {
  fs::create_directory(Output().parent_path());
  const std::string args = (dir_ / "args").string();
  QtViewerService viewer(messages_, Opener("printf '%s|' \"$#\" \"$@\" > '" + args + "'"));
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

// The opener started, but the desktop could not open the file (no editor registered, say): the
// user learns that, and where tmp.txt is.
TEST_P(QtViewerEnd, AFailedOpenerIsTheUnexpectedErrorNamingTheFile) {
  QtViewerService viewer(messages_, Opener(GetParam().body));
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
  QtViewerService viewer(messages_, QString::fromStdString((dir_ / "no-such-opener").string()));
  EXPECT_FALSE(viewer.OpenInViewer(Output()));
  EXPECT_EQ(viewer.error(), u"「" + DisplayPath(Output()) +
                                u"」を開くテキストエディターを起動できませんでした（no-such-"
                                u"openerが見つかりません）");
  EXPECT_EQ(viewer.pending(), 0);
  EXPECT_THAT(messages_.shown, IsEmpty());
}

// The whole way from the window's button: the events are written and the command ends while
// the opener still waits for the test to go on (a command that waited for the opener would
// make it give up after 20 s with status 0, and no notice would come); the opener's failure is
// shown once it is known.
TEST_F(QtViewer, TheWindowShowsTheLateFailureWithoutWaitingForIt) {
  const std::string go = (dir_ / "go").string();
  QtViewerService viewer(messages_, Opener("i=0; while [ ! -e '" + go +
                                           "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); "
                                           "done; [ -e '" +
                                           go + "' ] && exit 4; exit 0"));
  FakeFileDialogs dialogs;
  FakeOutputFolder folder(dir_.path());
  Form1 window({messages_, dialogs, viewer, folder});
  window.SetTemplateText(u"#1#");
  WriteBytes(dir_ / "data.csv", "a\r\n");
  window.SetCsvPath(DisplayPath(dir_ / "data.csv"));
  window.show();

  window.findChild<QPushButton*>(QStringLiteral("cmdWrite"))->click();
  EXPECT_EQ(ReadBytes(dir_ / "tmp.txt"), "\r\nCE_9000 { \r\na\r\n}\r\n\r\n\r\n");
  EXPECT_THAT(messages_.shown, IsEmpty());
  ASSERT_EQ(viewer.pending(), 1);
  WriteBytes(go, "");
  ASSERT_TRUE(Ended(viewer));
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{MessageKind::kNotice,
                                       u"想定外エラー。残念。\r\n" + QuotedPath(dir_ / "tmp.txt") +
                                           u"を開くテキストエディターを起動できませんでした（opener"
                                           u"が終了コード4で終わりました）"}));
}

}  // namespace
}  // namespace mogurappa
