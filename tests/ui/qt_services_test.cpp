/*
 * Tests the Qt versions of the message, file dialog and folder memory services against real
 * widgets. A modal dialog holds its caller until it closes, so each dialog test first arms
 * WhenModal and then makes the service call. The armed function runs inside the dialog's own event
 * loop, where it checks the dialog and closes it, and the test then checks what the service
 * returned. The button texts and the place of the preferences depend on the translations and
 * settings paths that the test program's main sets up first.
 */
#include "platform/qt_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/qt_folder_memory.h"
#include "support/printing.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

using testing::PrintTo;

// Runs inspect on the modal dialog as soon as it is up; inspect must close it.
template <class Dialog>
void WhenModal(std::function<void(Dialog&)> inspect) {
  // The timer must be running before the blocking call starts, since nothing after that call runs
  // until the dialog closes. It looks every 10 ms and passes over a modal widget of another type.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      // Stopped before inspect runs, because inspect may process events and a second tick would
      // inspect the same dialog again. Deletion is deferred because this lambda belongs to the
      // timer's own connection.
      timer->stop();
      timer->deleteLater();
      inspect(*dialog);
    }
  });
  timer->start(10);
}

// The expected look of one message kind. Button texts are compared as Qt stores them, with the
// mnemonic's ampersand, as in はい(&Y).
struct BoxCase {
  const char* name;
  MessageKind kind;
  QMessageBox::Icon icon;
  std::vector<std::u16string> buttons;
  std::u16string default_button;
};

class QtMessageBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(QtMessageBoxes, AreTitledWithTheProgramAndHaveJapaneseButtons) {
  const BoxCase& c = GetParam();
  QWidget parent;
  parent.show();
  QtMessageService messages(&parent);
  bool inspected = false;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    inspected = true;
    EXPECT_EQ(box.parentWidget(), &parent);
    EXPECT_EQ(box.windowTitle().toStdU16String(), u"もぐらっぱ");
    EXPECT_EQ(box.text().toStdU16String(), u"一行目\n二行目");
    EXPECT_EQ(box.icon(), c.icon);
    std::vector<std::u16string> texts;
    for (QAbstractButton* button : box.buttons()) texts.push_back(button->text().toStdU16String());
    // Compared in any order, so a style that arranges the buttons differently still passes.
    EXPECT_THAT(texts, ::testing::UnorderedElementsAreArray(c.buttons));
    if (box.defaultButton() != nullptr) {
      EXPECT_EQ(box.defaultButton()->text().toStdU16String(), c.default_button);
    }
    // Enter answers with the default button.
    QTest::keyClick(&box, Qt::Key_Return);
    // A box left open would keep ShowMessage from returning and hang the run, so it is closed by
    // force after the failure is recorded.
    if (box.isVisible()) {
      ADD_FAILURE() << "Enter did not close the box";
      box.done(QMessageBox::Cancel);
    }
  });
  // False for all three kinds: Enter picks OK in the first two and いいえ in the question. The CR LF
  // given here must reach the box as a single LF.
  EXPECT_FALSE(messages.ShowMessage(c.kind, u"一行目\r\n二行目"));
  EXPECT_TRUE(inspected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QtMessageBoxes,
    ::testing::Values(BoxCase{"Warning", MessageKind::kWarning, QMessageBox::Warning, {u"OK"}, u"OK"},
                      BoxCase{"Notice", MessageKind::kNotice, QMessageBox::NoIcon, {u"OK"}, u"OK"},
                      BoxCase{"Question", MessageKind::kQuestion, QMessageBox::Question,
                              {u"はい(&Y)", u"いいえ(&N)"}, u"いいえ(&N)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QtMessageBoxes, QuestionAnsweredYes) {
  QtMessageService messages;
  // Yes is not the default button, so it is clicked rather than answered with Enter.
  WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(messages.ShowMessage(MessageKind::kQuestion, u"?"));
}

TEST(QtNameFilter, EveryFileMeansFilesWithoutADotToo) {
  EXPECT_EQ(QtNameFilter(u"すべてのファイル(*.*)|*.*").toStdU16String(),
            u"すべてのファイル(*.*) (*)");
  EXPECT_EQ(QtNameFilter(u"設定ファイル(*.mgp)|*.mgp").toStdU16String(),
            u"設定ファイル(*.mgp) (*.mgp)");
  // Descriptions and patterns alternate between the bars. Semicolons within a pattern list become
  // spaces, and the pairs are joined by two semicolons.
  EXPECT_EQ(QtNameFilter(u"A|*.a;*.b|B|*.c").toStdU16String(), u"A (*.a *.b);;B (*.c)");
}

TEST(QtFileDialogs, OpenDialogWantsAnExistingFileAndOffersTheLastName) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "last.csv", "x");
  testing::WriteBytes(dir / "noext", "x");
  const QString last = QString::fromStdString((dir / "last.csv").string());
  QtFileDialogService dialogs;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdU16String(), u"csvファイルを選択してください。");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_THAT(dialog.nameFilters(), ::testing::ElementsAre(QString::fromUtf16(u"すべてのファイル(*.*) (*)")));
    EXPECT_THAT(dialog.selectedFiles(), ::testing::ElementsAre(last));
    // Differs from the name offered, so the result can only come from the selection, and it has no
    // dot, so a literal *.* would not match it.
    dialog.selectFile(QString::fromStdString((dir / "noext").string()));
    // QFileDialog makes accept protected. The call through QDialog is virtual and still runs the
    // file dialog's own checks.
    static_cast<QDialog&>(dialog).accept();
  });
  const auto chosen = dialogs.ShowFileDialog({FileDialogKind::kOpen,
                                              u"csvファイルを選択してください。",
                                              u"すべてのファイル(*.*)|*.*", kFileMustExist | kPathMustExist,
                                              last.toStdU16String()});
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, QString::fromStdString((dir / "noext").string()).toStdU16String());
}

TEST(QtFileDialogs, SaveDialogAsksNoOverwriteQuestionAndAddsNoSuffix) {
  testing::TempDir dir;
  // The file already exists, so an overwrite question would appear if it were not turned off. Its
  // name has no suffix, so an added .mgp would show in the result.
  testing::WriteBytes(dir / "kept", "x");
  QtFileDialogService dialogs;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(dialog.defaultSuffix().isEmpty());
    dialog.selectFile(QString::fromStdString((dir / "kept").string()));
    static_cast<QDialog&>(dialog).accept();
  });
  const auto chosen = dialogs.ShowFileDialog(
      {FileDialogKind::kSave, u"保存するファイルを指定してください。", u"設定ファイル(*.mgp)|*.mgp",
       kFileMustExist | kPathMustExist, u""});
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, QString::fromStdString((dir / "kept").string()).toStdU16String());
}

TEST(QtFileDialogs, CancelIsNoChoice) {
  QtFileDialogService dialogs;
  WhenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(dialogs.ShowFileDialog({FileDialogKind::kOpen, u"t", u"A|*", 0, u""}).has_value());
}

// The folder of the last choice outlives the run, in the preferences (here the test's own
// folder, set up by the test program's main).
TEST(QtFolderMemory, KeepsTheFolderForTheNextRun) {
  testing::TempDir dir;
  // Clears whatever was stored before. Each call uses a new object, so the folder cannot be
  // carried over in a member.
  QtFolderMemory{}.RememberFolder(u"");
  EXPECT_EQ(QtFolderMemory{}.RememberedFolder(), u"");
  const std::u16string folder = QString::fromStdString(dir.path().string()).toStdU16String();
  QtFolderMemory{}.RememberFolder(folder);
  EXPECT_EQ(QtFolderMemory{}.RememberedFolder(), folder);
  // Guards the user's own preferences: the settings file must lie under the temporary folder.
  EXPECT_TRUE(QFileInfo(QSettings(QStringLiteral("mogurappa"), QStringLiteral("mogurappa")).fileName())
                  .absoluteFilePath()
                  .startsWith(QDir::tempPath()));
}

TEST(QtFileDialogs, AFolderAsTheInitialNameOpensTheDialogThere) {
  testing::TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  QtFileDialogService dialogs;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    // Both sides are made canonical, since the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(dialog.directory().absolutePath()).canonicalFilePath(),
              QFileInfo(folder).canonicalFilePath());
    dialog.reject();
  });
  dialogs.ShowFileDialog({FileDialogKind::kOpen, u"t", u"A|*", 0, folder.toStdU16String()});
}

}  // namespace
}  // namespace mogurappa
