// SPDX-License-Identifier: MIT
#include "platform_qt/qt_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <clocale>
#include <filesystem>
#include <functional>
#include <string>
#ifdef _WIN32
#include <windows.h>
#endif

#include "platform_qt/qt_folder_memory.h"
#include "platform_qt/qt_shared_dialog_state.h"
#include "support/printing.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

// Runs inspect on the modal dialog as soon as it is up; inspect must close it.
template <class Dialog>
void WhenModal(std::function<void(Dialog&)> inspect) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      inspect(*dialog);
    }
  });
  timer->start(10);
}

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
    EXPECT_THAT(texts, ::testing::UnorderedElementsAreArray(c.buttons));
    if (box.defaultButton() != nullptr) {
      EXPECT_EQ(box.defaultButton()->text().toStdU16String(), c.default_button);
    }
    // Enter answers with the default button.
    QTest::keyClick(&box, Qt::Key_Return);
    if (box.isVisible()) {
      ADD_FAILURE() << "Enter did not close the box";
      box.done(QMessageBox::Cancel);
    }
  });
  EXPECT_FALSE(messages.ShowMessage(c.kind, u"一行目\r\n二行目"));
  EXPECT_TRUE(inspected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QtMessageBoxes,
    ::testing::Values(
        BoxCase{"Warning", MessageKind::kWarning, QMessageBox::Warning, {u"OK"}, u"OK"},
        BoxCase{"Notice", MessageKind::kNotice, QMessageBox::NoIcon, {u"OK"}, u"OK"},
        BoxCase{"Question",
                MessageKind::kQuestion,
                QMessageBox::Question,
                {u"はい(&Y)", u"いいえ(&N)"},
                u"いいえ(&N)"}),
    test_support::CaseName());

TEST(QtMessageBoxes, QuestionAnsweredYes) {
  QtMessageService messages;
  WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
  EXPECT_TRUE(messages.ShowMessage(MessageKind::kQuestion, u"?"));
}

TEST(QtNameFilter, EveryFileMeansFilesWithoutADotToo) {
  EXPECT_EQ(QtNameFilter(u"すべてのファイル(*.*)|*.*").toStdU16String(),
            u"すべてのファイル(*.*) (*)");
  EXPECT_EQ(QtNameFilter(u"設定ファイル(*.mgp)|*.mgp").toStdU16String(),
            u"設定ファイル(*.mgp) (*.mgp)");
  EXPECT_EQ(QtNameFilter(u"A|*.a;*.b|B|*.c").toStdU16String(), u"A (*.a *.b);;B (*.c)");
}

TEST(QtFileDialogs, OpenDialogWantsAnExistingFileAndOffersTheLastName) {
  test_support::TempDir dir;
  test_support::WriteBytes(dir / "last.csv", "x");
  test_support::WriteBytes(dir / "noext", "x");
  const QString last = QString::fromStdString((dir / "last.csv").string());
  QtFileDialogService dialogs;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdU16String(), u"csvファイルを選択してください。");
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_THAT(dialog.nameFilters(),
                ::testing::ElementsAre(QString::fromUtf16(u"すべてのファイル(*.*) (*)")));
    EXPECT_THAT(dialog.selectedFiles(), ::testing::ElementsAre(QDir::fromNativeSeparators(last)));
    dialog.selectFile(QString::fromStdString((dir / "noext").string()));
    static_cast<QDialog&>(dialog).accept();
  });
  const auto chosen = dialogs.ShowFileDialog(
      {FileDialogKind::kOpen, u"csvファイルを選択してください。", u"すべてのファイル(*.*)|*.*",
       kFileMustExist | kPathMustExist, last.toStdU16String(), u""});
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, QString::fromStdString((dir / "noext").string()).toStdU16String());
}

struct SaveCase {
  const char* name;
  std::vector<std::string> existing;
  std::string offered;             // the initial name, in the test's folder
  std::vector<std::string> typed;  // each typed over the name and entered; empty: Enter alone
  std::vector<QMessageBox::StandardButton> answers;  // to the overwrite questions, in turn
  std::optional<std::string> chosen;                 // nullopt: the dialog is cancelled at the end
  int filter = 0;                                    // the filter selected before typing
};

class QtSaveDialog : public ::testing::TestWithParam<SaveCase> {};

TEST_P(QtSaveDialog, AsksBeforeReplacingAndAddsTheSettingsSuffix) {
  const SaveCase& c = GetParam();
  test_support::TempDir dir;
  for (const std::string& name : c.existing) test_support::WriteBytes(dir / name, "x");
  const auto in_dir = [&](const std::string& name) {
    return QString::fromStdString((dir / name).string());
  };
  struct Question {
    QString text;
    QStringList buttons;
    QString default_button;
  };
  std::vector<Question> questions;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    if (c.filter != 0) {
      // As the user picks it, so that the dialog hears of the change.
      const QString first = dialog.selectedNameFilter();
      auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      if (filters != nullptr) {
        for (int i = 0; i < c.filter; ++i) QTest::keyClick(filters, Qt::Key_Down);
      }
      EXPECT_NE(dialog.selectedNameFilter(), first);
    }
    auto* name_box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (name_box == nullptr) {
      ADD_FAILURE() << "no file name box";
      return dialog.reject();
    }
    // Answers each overwrite question as it comes up, inside the dialog's own handling of Enter.
    std::size_t answered = 0;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      Question seen{box->text(), {}, {}};
      for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
      if (box->defaultButton() != nullptr) seen.default_button = box->defaultButton()->text();
      questions.push_back(seen);
      box->button(answered < c.answers.size() ? c.answers[answered++] : QMessageBox::No)->click();
    });
    answerer.start(10);
    const std::vector<std::string> typed = c.typed.empty() ? std::vector<std::string>{""} : c.typed;
    for (const std::string& text : typed) {
      if (!text.empty()) {
        // Typed, so that the dialog follows the name as it does for the user.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        name_box->setFocus(Qt::OtherFocusReason);
        name_box->selectAll();
        QTest::keyClicks(name_box, QString::fromStdString(text));
      }
      QTest::keyClick(name_box, Qt::Key_Return);
      if (!dialog.isVisible()) break;
    }
    if (dialog.isVisible()) dialog.reject();
  });
  QtFileDialogService dialogs;
  const auto chosen =
      dialogs.ShowFileDialog({FileDialogKind::kSave, u"保存するファイルを指定してください。",
                              u"設定ファイル(*.mgp)|*.mgp|すべてのファイル(*.*)|*.*", 0,
                              in_dir(c.offered).toStdU16String(), u"mgp"});
  if (c.chosen) {
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir::toNativeSeparators(in_dir(*c.chosen)).toStdU16String());
  } else {
    EXPECT_FALSE(chosen.has_value());
  }
  ASSERT_EQ(questions.size(), c.answers.size());
  for (const Question& question : questions) {
    // Qt's own question, in Japanese, about the file that would be replaced, named with its
    // folder; No the default.
    EXPECT_TRUE(question.text.contains(QDir::toNativeSeparators(in_dir(c.existing.at(0)))))
        << question.text.toStdString();
    EXPECT_THAT(question.buttons,
                ::testing::UnorderedElementsAre(QString::fromUtf16(u"はい(&Y)"),
                                                QString::fromUtf16(u"いいえ(&N)")));
    EXPECT_EQ(question.default_button, QString::fromUtf16(u"いいえ(&N)"));
  }
  // Whatever the answers, only a file the user agreed to replace was chosen; nothing was written.
  for (const std::string& name : c.existing) EXPECT_EQ(test_support::ReadBytes(dir / name), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Names, QtSaveDialog,
    ::testing::Values(
        SaveCase{"NewNameGetsTheSuffix", {}, "new.mgp", {"fresh"}, {}, "fresh.mgp"},
        SaveCase{"NewNameWithASuffixKeepsIt", {}, "new.mgp", {"notes.txt"}, {}, "notes.txt"},
        SaveCase{
            "OfferedExistingFileYes", {"kept.mgp"}, "kept.mgp", {}, {QMessageBox::Yes}, "kept.mgp"},
        SaveCase{"TypedWithoutSuffixAsksAboutTheSettingsFile",
                 {"kept.mgp"},
                 "new.mgp",
                 {"kept"},
                 {QMessageBox::Yes},
                 "kept.mgp"},
        SaveCase{"NoGoesBackToTheDialog",
                 {"kept.mgp"},
                 "new.mgp",
                 {"kept", "other"},
                 {QMessageBox::No},
                 "other.mgp"},
        SaveCase{"ACsvFileIsNotReplacedWithoutAYes",
                 {"victim.csv"},
                 "new.mgp",
                 {"victim.csv"},
                 {QMessageBox::No},
                 std::nullopt},
        SaveCase{"EveryFileFilterAddsNoSuffix", {}, "new.mgp", {"plain"}, {}, "plain", 1}),
    test_support::CaseName());

// A desktop's own dialog asks about the name as typed and returns it; the suffix is added only
// afterwards. Stood in for by Qt's dialog accepted past its own handling of Enter.
struct DesktopDialogCase {
  const char* name;
  std::vector<std::string> existing;
  std::string typed;
  int filter;                        // the filter selected
  std::optional<std::string> asked;  // the file the question names; nullopt: no question
  QMessageBox::StandardButton answer;
  std::optional<std::string> chosen;  // nullopt: the dialog shown again is cancelled
};

class QtSaveDialogReturningTheTypedName : public ::testing::TestWithParam<DesktopDialogCase> {};

TEST_P(QtSaveDialogReturningTheTypedName, AsksAboutTheSettingsFileItReplaces) {
  const DesktopDialogCase& c = GetParam();
  test_support::TempDir dir;
  for (const std::string& name : c.existing) test_support::WriteBytes(dir / name, "x");
  const auto in_dir = [&](const std::string& name) {
    return QString::fromStdString((dir / name).string());
  };
  std::vector<QString> questions;
  int dialogs_shown = 0;
  QString first_filter;
  QString offered_again;
  QString filter_again;
  // Plays the user through every window that comes up, for as long as the test runs.
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      questions.push_back(box->text());
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
      EXPECT_EQ(box->button(QMessageBox::No)->text(), QString::fromUtf16(u"いいえ(&N)"));
      box->button(c.answer)->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
      if (++dialogs_shown == 1) {
        if (c.filter != 0) dialog->selectNameFilter(dialog->nameFilters().at(c.filter));
        first_filter = dialog->selectedNameFilter();
        dialog->selectFile(in_dir(c.typed));
        // Past QFileDialog::accept(), where Qt's own dialog would ask.
        dialog->QDialog::accept();
      } else {
        auto* name_box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name_box != nullptr) offered_again = name_box->text();
        filter_again = dialog->selectedNameFilter();
        dialog->reject();
      }
    }
  });
  user.start(10);
  QtFileDialogService dialogs;
  const auto chosen =
      dialogs.ShowFileDialog({FileDialogKind::kSave, u"保存するファイルを指定してください。",
                              u"設定ファイル(*.mgp)|*.mgp|すべてのファイル(*.*)|*.*", 0,
                              in_dir("new.mgp").toStdU16String(), u"mgp"});
  if (c.chosen) {
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir::toNativeSeparators(in_dir(*c.chosen)).toStdU16String());
  } else {
    EXPECT_FALSE(chosen.has_value());
    // No goes back to the dialog, with the name as typed and the filter as selected.
    EXPECT_EQ(offered_again.toStdString(), c.typed);
    EXPECT_EQ(filter_again.toStdU16String(), first_filter.toStdU16String());
  }
  if (c.asked) {
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QCoreApplication::translate(
                                "QFileDialog", "%1 already exists.\nDo you want to replace it?")
                                .arg(QDir::toNativeSeparators(in_dir(*c.asked))));
  } else {
    EXPECT_THAT(questions, ::testing::IsEmpty());
  }
  EXPECT_EQ(dialogs_shown, c.chosen ? 1 : 2);
  for (const std::string& name : c.existing) EXPECT_EQ(test_support::ReadBytes(dir / name), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Names, QtSaveDialogReturningTheTypedName,
    ::testing::Values(
        DesktopDialogCase{"Yes", {"kept.mgp"}, "kept", 0, "kept.mgp", QMessageBox::Yes, "kept.mgp"},
        DesktopDialogCase{
            "NoShowsTheDialogAgain", {"kept.mgp"}, "kept", 0, "kept.mgp", QMessageBox::No, {}},
        DesktopDialogCase{
            "FreeNameGetsTheSuffixUnasked", {"kept"}, "kept", 0, {}, QMessageBox::No, "kept.mgp"},
        DesktopDialogCase{"EveryFileFilterLeavesTheSettingsFileAlone",
                          {"kept.mgp"},
                          "kept",
                          1,
                          {},
                          QMessageBox::No,
                          "kept"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QtFileDialogs, CancelIsNoChoice) {
  QtFileDialogService dialogs;
  WhenModal<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(
      dialogs.ShowFileDialog({FileDialogKind::kOpen, u"t", u"A|*", 0, u"", u""}).has_value());
}

// Qt's dialog writes its last folder, history and view into the place every Qt program of the
// user shares (Windows: HKCU\Software\QtProject); the program keeps its own folder, so after its
// dialogs that place is as it was: gone when there was none, another program's values kept.
#ifdef _WIN32
// Other test programs show file dialogs at the same time, in the same registry: for as long as it
// lives, this process's HKEY_CURRENT_USER is a key of its own.
class PrivateUserKey {
 public:
  PrivateUserKey() {
    name_ = L"Software\\mogurappa-tests\\" + std::to_wstring(GetCurrentProcessId());
    RegCreateKeyExW(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
    ok_ = key_ != nullptr && RegOverridePredefKey(HKEY_CURRENT_USER, key_) == ERROR_SUCCESS;
  }
  ~PrivateUserKey() {
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (key_ != nullptr) RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, name_.c_str());
    // Refused while another test program's key is still in it.
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\mogurappa-tests");
  }
  PrivateUserKey(const PrivateUserKey&) = delete;
  PrivateUserKey& operator=(const PrivateUserKey&) = delete;
  bool ok() const { return ok_; }

 private:
  std::wstring name_;
  HKEY key_ = nullptr;
  bool ok_ = false;
};
#endif

TEST(QtFileDialogs, LeaveTheStateQtProgramsShareAsItWas) {
#ifdef _WIN32
  const PrivateUserKey private_key;
  ASSERT_TRUE(private_key.ok());
#endif
  const auto dialog = [] {
    QtFileDialogService dialogs;
    WhenModal<QFileDialog>([](QFileDialog& shown) {
      shown.setDirectory(QDir::tempPath());
      shown.reject();
    });
    dialogs.ShowFileDialog({FileDialogKind::kSave, u"t", u"A|*.mgp", 0, u"", u"mgp"});
    WhenModal<QFileDialog>([](QFileDialog& shown) { shown.reject(); });
    dialogs.ShowFileDialog({FileDialogKind::kOpen, u"t", u"A|*", 0, u"", u""});
  };
  const auto shared = [] { return QSettings(QSettings::UserScope, QStringLiteral("QtProject")); };
  const auto place_exists = [&] {
#ifdef _WIN32
    return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat)
        .childGroups()
        .contains(QStringLiteral("QtProject"), Qt::CaseInsensitive);
#else
    return QFileInfo::exists(shared().fileName());
#endif
  };

  RemoveSharedDialogPlace();
  ASSERT_FALSE(place_exists());
  dialog();
  EXPECT_FALSE(place_exists()) << shared().allKeys().join(u' ').toStdString();

  // Another Qt program's own dialog state, and a value of its own beside it.
  const QStringList history = {QStringLiteral("file:///elsewhere"), QStringLiteral("file:///b")};
  {
    QSettings other = shared();
    other.setValue(QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///elsewhere"));
    other.setValue(QStringLiteral("FileDialog/history"), history);
    other.setValue(QStringLiteral("Other/size"), 3);
  }
  dialog();
  {
    QSettings kept = shared();
    EXPECT_EQ(kept.value(QStringLiteral("FileDialog/lastVisited")).toString(),
              QStringLiteral("file:///elsewhere"));
    EXPECT_EQ(kept.value(QStringLiteral("FileDialog/history")).toStringList(), history);
    EXPECT_EQ(kept.value(QStringLiteral("Other/size")).toInt(), 3);
    kept.beginGroup(QStringLiteral("FileDialog"));
    EXPECT_THAT(kept.allKeys(), ::testing::UnorderedElementsAre(QStringLiteral("lastVisited"),
                                                                QStringLiteral("history")));
  }

  // A Qt tool's own settings, with no defaults beside them: they stay, and none are made.
  RemoveSharedDialogPlace();
  const auto tool = [] {
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject"), QStringLiteral("Tool"));
  };
  tool().setValue(QStringLiteral("size"), 5);
  ASSERT_FALSE(SharedDialogPlaceExists());
  dialog();
  EXPECT_FALSE(SharedDialogPlaceExists());
  EXPECT_EQ(tool().value(QStringLiteral("size")).toInt(), 5);
#ifdef _WIN32
  QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\QtProject"), QSettings::NativeFormat)
      .remove(QStringLiteral("Tool"));
#else
  QFile::remove(tool().fileName());
#endif
  RemoveSharedDialogPlace();
}

// The folder of the last choice outlives the run, in the preferences (here the test's own
// folder, set up by the test program's main).
TEST(QtFolderMemory, KeepsTheFolderForTheNextRun) {
  // With none remembered, or the remembered one gone, the first dialog opens where the user keeps
  // files: never in the current folder, the program's own when it starts from its icon.
#ifdef _WIN32
  const QString first = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
  const QString first = QDir::homePath();
#endif
  ASSERT_FALSE(first.isEmpty());
  const std::u16string first_folder = QDir::toNativeSeparators(first).toStdU16String();
  EXPECT_EQ(QDir::toNativeSeparators(FirstDialogFolder()).toStdU16String(), first_folder);
  QtFolderMemory{}.RememberFolder(u"");
  EXPECT_EQ(QtFolderMemory{}.RememberedFolder(), first_folder);

  std::u16string folder;
  {
    test_support::TempDir dir;
    folder =
        QDir::toNativeSeparators(QString::fromStdWString(dir.path().wstring())).toStdU16String();
    QtFolderMemory{}.RememberFolder(folder);
    EXPECT_EQ(QtFolderMemory{}.RememberedFolder(), folder);
  }
  EXPECT_EQ(QtFolderMemory{}.RememberedFolder(), first_folder) << "the remembered folder is gone";

  test_support::TempDir dir;
  folder = QDir::toNativeSeparators(QString::fromStdWString(dir.path().wstring())).toStdU16String();
  QtFolderMemory{}.RememberFolder(folder);
  EXPECT_EQ(QtFolderMemory{}.RememberedFolder(), folder);
#ifndef _WIN32
  // Windows keeps preferences in the registry (under Wine, in the test prefix), not in a file.
  EXPECT_TRUE(
      QFileInfo(QSettings(QStringLiteral("mogurappa"), QStringLiteral("mogurappa")).fileName())
          .absoluteFilePath()
          .startsWith(QDir::tempPath()));
#endif
}

// Wherever a dialog was last and whatever the current folder, the dialog opens in the folder of
// the name it offers: that is where accepting the name writes.
TEST(QtFileDialogs, OpenInTheFolderOfTheNameTheyOffer) {
  test_support::TempDir dir;
  // Japanese names through UTF-16: a narrow string is the ANSI code page on Windows.
  const std::filesystem::path folder = dir / u"名簿 フォルダー";
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directories(folder);
  const QString elsewhere = QString::fromStdU16String((dir / "elsewhere").u16string());
  const QString offered = QString::fromStdU16String((folder / u"名簿 一覧.mgp").u16string());
  const QString old_current = QDir::currentPath();
  QDir::setCurrent(elsewhere);
  QtFileDialogService dialogs;
  for (const FileDialogKind kind : {FileDialogKind::kSave, FileDialogKind::kOpen}) {
    // A dialog last left in another folder.
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      dialog.setDirectory(elsewhere);
      dialog.reject();
    });
    dialogs.ShowFileDialog({kind, u"t", u"A|*", 0, elsewhere.toStdU16String(), u""});

    QString shown_folder;
    QString shown_name;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
      shown_folder = dialog.directory().absolutePath();
      auto* name_box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name_box != nullptr) shown_name = name_box->text();
      dialog.reject();
    });
    dialogs.ShowFileDialog({kind, u"t", u"設定ファイル(*.mgp)|*.mgp", 0,
                            QDir::toNativeSeparators(offered).toStdU16String(), u"mgp"});
    EXPECT_EQ(QFileInfo(shown_folder).canonicalFilePath(),
              QFileInfo(QFileInfo(offered).absolutePath()).canonicalFilePath());
    EXPECT_EQ(shown_name.toStdU16String(), u"名簿 一覧.mgp");
  }
  QDir::setCurrent(old_current);
}

TEST(QtFileDialogs, AFolderAsTheInitialNameOpensTheDialogThere) {
  test_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  QtFileDialogService dialogs;
  WhenModal<QFileDialog>([&](QFileDialog& dialog) {
    EXPECT_EQ(QFileInfo(dialog.directory().absolutePath()).canonicalFilePath(),
              QFileInfo(folder).canonicalFilePath());
    dialog.reject();
  });
  dialogs.ShowFileDialog({FileDialogKind::kOpen, u"t", u"A|*", 0, folder.toStdU16String(), u""});
}

}  // namespace
}  // namespace mogurappa

namespace mogurappa {
namespace {

#ifndef _WIN32
// (Qt on Windows asks the system for its locale, not the environment; its dialogs there are the
// system's.)
// Qt's picture of the system's locale is Japanese (the test program made it so, as the program
// does), while the environment and the C library's locale are the session's: numbers in files
// are read as before, in C and in ja_JP alike.
TEST(JapaneseSystemLocale, LeavesTheEnvironmentAndTheCLibraryAsTheyWere) {
  EXPECT_EQ(QLocale::system().language(), QLocale::Japanese);
  EXPECT_EQ(QLocale::system().formattedDataSize(35).toStdU16String(), u"35 バイト");
  EXPECT_FALSE(qEnvironmentVariableIsSet("LC_ALL"));
  const std::string session = qgetenv("LANG").toStdString();
  EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), session.substr(0, session.find('.')) + ".UTF-8");
}
#endif

}  // namespace
}  // namespace mogurappa
