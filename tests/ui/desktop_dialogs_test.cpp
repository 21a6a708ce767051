// SPDX-License-Identifier: MIT

// The file dialogs and boxes as a user of a Linux desktop meets them, on an X server of their
// own: Qt's own dialog (a bare window manager), and GTK's through Qt's GTK platform theme, the
// latter driven with real keys (xdotool) and looked into through GTK itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "platform_qt/qt_services.h"
#include "support/fake_services.h"
#include "support/printing.h"
#include "support/temp_dir.h"
#include "ui/form1.h"
#include "ui/window_font.h"

// Last: GDK's X header defines macros (Bool, Status, None) that Qt's and GoogleTest's use as names.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace mogurappa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char16_t kSaveTitle[] = u"保存するファイルを指定してください。";
constexpr char16_t kSaveFilter[] = u"設定ファイル(*.mgp)|*.mgp|すべてのファイル(*.*)|*.*";

QString Utf16(const char16_t* text) { return QString::fromUtf16(text); }

// Plays the user: calls act on every tick until the test ends, while modal windows come and go.
class User {
 public:
  explicit User(std::function<void()> act) {
    QObject::connect(&timer_, &QTimer::timeout, std::move(act));
    timer_.start(50);
  }

 private:
  QTimer timer_;
};

// Keys typed into a window as on the keyboard, once that window has the focus.
class Keys {
 public:
  void Type(unsigned long window, const QStringList& keys) {
    xdotool_.start(QStringLiteral("xdotool"),
                   QStringList{"windowfocus", "--sync", QString::number(window)} + keys);
    EXPECT_TRUE(xdotool_.waitForStarted()) << "xdotool is needed (Debian package xdotool)";
  }
  bool busy() const { return xdotool_.state() != QProcess::NotRunning; }
  ~Keys() { xdotool_.waitForFinished(10000); }

 private:
  QProcess xdotool_;
};

class DesktopDialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { UseJapaneseUiFamily(); }
  QString InDir(const std::string& name) const {
    return QString::fromStdString((dir_ / name).string());
  }
  test_support::TempDir dir_;
};

// ---- GTK's dialog ----

GtkWidget* VisibleToplevel(GType type) {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* it = toplevels; it != nullptr; it = it->next) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(it->data, type) &&
        gtk_widget_get_visible(GTK_WIDGET(it->data))) {
      found = GTK_WIDGET(it->data);
    }
  }
  g_list_free(toplevels);
  return found;
}

QString Taken(gchar* text) {
  const QString result = QString::fromUtf8(text);
  g_free(text);
  return result;
}

// What the user sees of a GTK file chooser when it comes up.
struct GtkState {
  QString folder;
  QString name;  // the name box of a save dialog
  QString selected;
  QStringList filters;
  QString filter;
};

GtkState StateOf(GtkFileChooser* chooser) {
  GtkState state;
  state.folder = Taken(gtk_file_chooser_get_current_folder(chooser));
  if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
    state.name = Taken(gtk_file_chooser_get_current_name(chooser));
  }
  state.selected = Taken(gtk_file_chooser_get_filename(chooser));
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* it = filters; it != nullptr; it = it->next) {
    state.filters << QString::fromUtf8(gtk_file_filter_get_name(GTK_FILE_FILTER(it->data)));
  }
  g_slist_free(filters);
  if (GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser)) {
    state.filter = QString::fromUtf8(gtk_file_filter_get_name(filter));
  }
  return state;
}

// Whether the chooser's filter lists a file of that name.
bool Lists(GtkFileChooser* chooser, const char* name) {
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(gtk_file_chooser_get_filter(chooser), &info);
}

class GtkFileDialog : public DesktopDialogs {
 protected:
  void SetUp() override {
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/platformthemes/libqgtk3.so");
    if (!QFile::exists(plugin)) {
      const char* why =
          "Qt's GTK platform theme is not installed (Debian package qt6-gtk-platformtheme)";
      if (qEnvironmentVariableIsSet("CI")) FAIL() << why;
      GTEST_SKIP() << why << ": GTK's file dialog is not tested";
    }
  }

  // Shows the dialog of the request and plays the user through it: each time the GTK dialog
  // comes up, its state is kept and act answers it; every question box is answered in turn.
  using Act = std::function<void(GtkFileChooser*, Keys&, unsigned long window)>;

  std::optional<std::u16string> Run(const FileDialogRequest& request, Act act,
                                    std::vector<QMessageBox::StandardButton> answers = {}) {
    QWidget parent;
    parent.show();
    QtFileDialogService dialogs(&parent);
    std::optional<std::u16string> chosen;
    Drive([&] { chosen = dialogs.ShowFileDialog(request); }, std::move(act), std::move(answers));
    return chosen;
  }

  // Runs the command that shows the dialog, and plays the user through it.
  void Drive(const std::function<void()>& command, Act act,
             std::vector<QMessageBox::StandardButton> answers = {}) {
    Keys keys;
    QElapsedTimer clock;
    clock.start();
    GtkWidget* handled = nullptr;
    User user([&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        questions_.push_back(box->text());
        const auto answer =
            questions_.size() <= answers.size() ? answers[questions_.size() - 1] : QMessageBox::No;
        box->button(answer)->click();
        return;
      }
      if (GtkWidget* own = VisibleToplevel(GTK_TYPE_MESSAGE_DIALOG)) {
        // GTK's own replace question: the program asks instead.
        ++gtk_questions_;
        gtk_dialog_response(GTK_DIALOG(own), GTK_RESPONSE_CANCEL);
        return;
      }
      GtkWidget* chooser = VisibleToplevel(GTK_TYPE_FILE_CHOOSER_DIALOG);
      if (chooser == nullptr) {
        handled = nullptr;
        return;
      }
      if (clock.hasExpired(30000)) {
        ADD_FAILURE() << "the dialog stays open";
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        return;
      }
      if (chooser == handled || keys.busy()) return;
      // GTK goes to the folder, and selects the offered file of an open dialog, once it has
      // read the folder: up to 15 seconds on a busy machine.
      auto* file_chooser = GTK_FILE_CHOOSER(chooser);
      const GtkState state = StateOf(file_chooser);
      if ((state.folder.isEmpty() || (!expect_selection_.isEmpty() && state.selected.isEmpty())) &&
          ++waited_ < 300) {
        return;
      }
      handled = chooser;
      shown_.push_back(state);
      act(file_chooser, keys, gdk_x11_window_get_xid(gtk_widget_get_window(chooser)));
    });
    command();
    EXPECT_EQ(gtk_questions_, 0) << "GTK asked its own replace question";
  }

  // Over the whole name in the box (xdotool's "type" would take the rest as text).
  static QStringList TypeAndEnter(const QString& text) {
    QStringList keys = {"key", "--delay", "30", "ctrl+a"};
    for (const QChar c : text) keys << (c == u'.' ? QStringLiteral("period") : QString(c));
    return keys << QStringLiteral("Return");
  }
  static QStringList Enter() { return {"key", "Return"}; }

  std::vector<GtkState> shown_;
  std::vector<QString> questions_;
  int gtk_questions_ = 0;
  QString expect_selection_;
  int waited_ = 0;
};

struct Step {
  std::optional<std::string> typed;  // nullopt: Enter alone, on what the dialog offers
  int filter = 0;                    // the filter picked before
  bool cancel = false;
};
const Step kCancel{std::nullopt, 0, true};

struct GtkSaveCase {
  const char* name;
  std::vector<std::string> existing;
  std::string offered;
  std::vector<Step> steps;  // one each time the dialog comes up
  std::vector<QMessageBox::StandardButton> answers;
  std::vector<std::string> asked;  // the file each question names, in turn
  std::optional<std::string> chosen;
};

class GtkSaveDialog : public GtkFileDialog, public ::testing::WithParamInterface<GtkSaveCase> {};

TEST_P(GtkSaveDialog, KeepsTheOfferedNameTheSuffixAndOneQuestion) {
  const GtkSaveCase& c = GetParam();
  for (const std::string& name : c.existing) test_support::WriteBytes(dir_ / name, "x");
  std::size_t step = 0;
  const auto chosen = Run(
      {FileDialogKind::kSave, kSaveTitle, kSaveFilter, 0, InDir(c.offered).toStdU16String(),
       u"mgp"},
      [&](GtkFileChooser* chooser, Keys& keys, unsigned long window) {
        const Step now = step < c.steps.size() ? c.steps[step] : kCancel;
        ++step;
        if (now.cancel) return keys.Type(window, {"key", "Escape"});
        if (now.filter != 0) {
          GSList* filters = gtk_file_chooser_list_filters(chooser);
          gtk_file_chooser_set_filter(chooser,
                                      GTK_FILE_FILTER(g_slist_nth_data(filters, now.filter)));
          g_slist_free(filters);
        }
        keys.Type(window, now.typed ? TypeAndEnter(QString::fromStdString(*now.typed)) : Enter());
      },
      c.answers);
  if (c.chosen) {
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir::toNativeSeparators(InDir(*c.chosen)).toStdU16String());
  } else {
    EXPECT_FALSE(chosen.has_value());
  }
  ASSERT_FALSE(shown_.empty());
  // The offered name in its folder, the settings filter first and selected, each filter named
  // by its description (GTK's helper in Qt shows it up to its first parenthesis).
  EXPECT_EQ(shown_[0].folder.toStdString(), dir_.path().string());
  EXPECT_EQ(shown_[0].name.toStdString(), c.offered);
  EXPECT_THAT(shown_[0].filters, ElementsAre(Utf16(u"設定ファイル"), Utf16(u"すべてのファイル")));
  EXPECT_EQ(shown_[0].filter, Utf16(u"設定ファイル"));
  // No: the dialog again, in the same folder, with the name and the filter as they were.
  for (std::size_t i = 1; i < shown_.size(); ++i) {
    EXPECT_EQ(shown_[i].folder.toStdString(), shown_[0].folder.toStdString());
    EXPECT_FALSE(shown_[i].name.isEmpty());
    EXPECT_EQ(shown_[i].filter, shown_[0].filters.at(c.steps.at(i - 1).filter));
  }
  ASSERT_EQ(questions_.size(), c.asked.size());
  for (std::size_t i = 0; i < c.asked.size(); ++i) {
    EXPECT_TRUE(questions_[i].contains(QString::fromStdString(c.asked[i])))
        << questions_[i].toStdString();
  }
  for (const std::string& name : c.existing) EXPECT_EQ(test_support::ReadBytes(dir_ / name), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Names, GtkSaveDialog,
    ::testing::Values(
        GtkSaveCase{"OfferedNameAsIs", {}, "work.mgp", {{}}, {}, {}, "work.mgp"},
        GtkSaveCase{"TypedNameGetsTheSuffix", {}, "work.mgp", {{"fresh"}}, {}, {}, "fresh.mgp"},
        GtkSaveCase{"OfferedExistingFileAskedOnce",
                    {"kept.mgp"},
                    "kept.mgp",
                    {{}},
                    {QMessageBox::Yes},
                    {"kept.mgp"},
                    "kept.mgp"},
        GtkSaveCase{"AskedAboutTheFileWithTheSuffix",
                    {"kept", "kept.mgp"},
                    "work.mgp",
                    {{"kept"}},
                    {QMessageBox::Yes},
                    {"kept.mgp"},
                    "kept.mgp"},
        GtkSaveCase{"NoShowsTheDialogAgain",
                    {"kept.mgp"},
                    "work.mgp",
                    {{"kept.mgp"}, kCancel},
                    {QMessageBox::No},
                    {"kept.mgp"},
                    std::nullopt},
        GtkSaveCase{
            "EveryFileFilterAddsNoSuffix", {}, "work.mgp", {{"plain", 1}}, {}, {}, "plain"}),
    test_support::CaseName());

TEST_F(GtkFileDialog, OpenOffersTheLastFileAndListsEveryFile) {
  test_support::WriteBytes(dir_ / "last.csv", "x");
  test_support::WriteBytes(dir_ / "noext", "x");
  expect_selection_ = InDir("last.csv");
  bool every_file = false;
  const auto chosen =
      Run({FileDialogKind::kOpen, u"csvファイルを選択してください。", u"すべてのファイル(*.*)|*.*",
           kFileMustExist | kPathMustExist, expect_selection_.toStdU16String(), u""},
          [&](GtkFileChooser* chooser, Keys& keys, unsigned long window) {
            every_file = Lists(chooser, "noext") && Lists(chooser, "a.csv");
            keys.Type(window, Enter());
          });
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, expect_selection_.toStdU16String());
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].selected.toStdString(), expect_selection_.toStdString());
  EXPECT_THAT(shown_[0].filters, ElementsAre(Utf16(u"すべてのファイル")));
  EXPECT_TRUE(every_file) << "the filter hides files without a dot";
  EXPECT_THAT(questions_, IsEmpty());
}

TEST_F(GtkFileDialog, LoadListsSettingsFilesOnlyAndCancelIsNoChoice) {
  test_support::WriteBytes(dir_ / "work.mgp", "x");
  bool settings_only = false;
  const auto chosen =
      Run({FileDialogKind::kOpen, u"設定ファイルを選択してください。", u"設定ファイル(*.mgp)|*.mgp",
           kFileMustExist | kPathMustExist, InDir("work.mgp").toStdU16String(), u""},
          [&](GtkFileChooser* chooser, Keys& keys, unsigned long window) {
            settings_only = Lists(chooser, "b.mgp") && !Lists(chooser, "a.csv");
            keys.Type(window, {"key", "Escape"});
          });
  EXPECT_FALSE(chosen.has_value());
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_THAT(shown_[0].filters, ElementsAre(Utf16(u"設定ファイル")));
  EXPECT_TRUE(settings_only);
}

// The window's own commands through GTK's dialog: 設定保存 offers the CSV file's name as a
// settings file, and 設定読込 then offers the file saved.
TEST_F(GtkFileDialog, TheWindowSavesAndLoadsThroughIt) {
  test_support::WriteBytes(dir_ / "colours.csv", "a,1\r\n");
  test_support::FakeMessages messages;
  test_support::FakeViewer viewer;
  test_support::FakeOutputFolder folder{dir_.path()};
  QtFileDialogService dialogs;
  Form1 window({messages, dialogs, viewer, folder});
  dialogs.SetParent(&window);
  window.show();
  window.OpenFile(InDir("colours.csv").toStdU16String());
  const auto enter = [](GtkFileChooser*, Keys& keys, unsigned long chooser) {
    keys.Type(chooser, Enter());
  };
  Drive([&] { window.findChild<QPushButton*>(QStringLiteral("cmdSave"))->click(); }, enter);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].folder.toStdString(), dir_.path().string());
  EXPECT_EQ(shown_[0].name.toStdString(), "colours.mgp");
  EXPECT_EQ(test_support::ReadBytes(dir_ / "colours.mgp"),
            "9000\r\n" + (dir_ / "colours.csv").string() + "\r\nTrue\r\nFalse\r\n\r\n");

  window.findChild<QLineEdit*>(QStringLiteral("txtStartNo"))->setText(QStringLiteral("1234"));
  expect_selection_ = InDir("colours.mgp");
  Drive([&] { window.findChild<QPushButton*>(QStringLiteral("cmdLoad"))->click(); }, enter);
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].selected.toStdString(), expect_selection_.toStdString());
  EXPECT_THAT(shown_[1].filters, ElementsAre(Utf16(u"設定ファイル")));
  EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("txtStartNo"))->text().toStdString(),
            "9000");
  EXPECT_THAT(messages.shown, IsEmpty());
  EXPECT_THAT(questions_, IsEmpty());
}

// ---- Qt's own dialog, where no platform theme offers one ----

// Runs inspect on Qt's own file dialog once it is shown and its folder has been read.
void WhenQtDialogShown(std::function<void(QFileDialog&)> inspect) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    auto* model = dialog->findChild<QFileSystemModel*>();
    if (model == nullptr) {
      ADD_FAILURE() << "the desktop's dialog was shown, not Qt's own";
      dialog->reject();
      return;
    }
    const QModelIndex folder = model->index(dialog->directory().absolutePath());
    if (model->rowCount(folder) == 0 || model->canFetchMore(folder)) return;
    timer->stop();
    timer->deleteLater();
    // The types and sizes come in from a thread of the model's.
    QTest::qWait(300);
    inspect(*dialog);
  });
  timer->start(20);
}

bool IsEnglish(const QString& text) {
  bool letters = false;
  for (const QChar c : text) {
    if (c.unicode() > 0x7f) return false;
    letters = letters || c.isLetter();
  }
  return letters;
}

class QtOwnFileDialog : public DesktopDialogs {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_ / "フォルダー");
    test_support::WriteBytes(dir_ / "もぐらっぱの設定ファイル.mgp", "x");
    test_support::WriteBytes(dir_ / "2026年の色.csv", std::string(999, 'x'));
    test_support::WriteBytes(dir_ / "colours.csv", std::string(28000, 'x'));
  }
  std::optional<std::u16string> Open() {
    QtFileDialogService dialogs;
    return dialogs.ShowFileDialog({FileDialogKind::kOpen, u"csvファイルを選択してください。",
                                   u"すべてのファイル(*.*)|*.*", kFileMustExist | kPathMustExist,
                                   InDir("colours.csv").toStdU16String(), u""});
  }
};

TEST_F(QtOwnFileDialog, ShowsEveryTextInJapanese) {
  std::vector<std::string> english;
  std::vector<std::string> types;
  std::string size;
  std::string date;
  WhenQtDialogShown([&](QFileDialog& dialog) {
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      if (label->isVisible()) texts << label->text();
    }
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
      if (widget->isVisible()) texts << widget->toolTip() << widget->accessibleName();
    }
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
      if (button->isVisible()) texts << button->text();
    }
    // The context menus of the list and of the column headers.
    for (const QAction* action : dialog.findChildren<QAction*>()) texts << action->text();
    const auto* filters = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    for (int i = 0; filters != nullptr && i < filters->count(); ++i) texts << filters->itemText(i);
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemModel* model = view->model();
    for (int column = 0; column < model->columnCount(); ++column) {
      texts << model->headerData(column, Qt::Horizontal).toString();
    }
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
      const QString name = model->index(row, 0, view->rootIndex()).data().toString();
      const QModelIndex type = model->index(row, 2, view->rootIndex());
      types.push_back((name + u'=' + type.data().toString()).toStdString());
      if (name == QStringLiteral("2026年の色.csv")) {
        size = model->index(row, 1, view->rootIndex()).data().toString().toStdString();
        date = model->index(row, 3, view->rootIndex()).data().toString().toStdString();
      }
    }
    for (const QString& text : texts) {
      if (IsEnglish(text)) english.push_back(text.toStdString());
    }
    dialog.reject();
  });
  EXPECT_FALSE(Open().has_value());
  EXPECT_THAT(english, IsEmpty());
  // Sizes and dates the Japanese way in the C locale too, beside the Japanese labels.
  EXPECT_EQ(size, "999 バイト");
  const QDateTime modified = QFileInfo(InDir("2026年の色.csv")).lastModified();
  EXPECT_EQ(date, modified.toString(QStringLiteral("yyyy/MM/dd H:mm")).toStdString());
  // A folder, and a settings file even where the shared database takes *.mgp for another type.
  EXPECT_THAT(
      types, ::testing::IsSupersetOf(
                 {"フォルダー=フォルダー", "もぐらっぱの設定ファイル.mgp=もぐらっぱ設定ファイル"}));
}

TEST_F(QtOwnFileDialog, OpensWithEveryColumnWhole) {
  QStringList cut;
  int length = 0;
  int viewport = 0;
  QRect dialog_frame;
  QRect screen;
  WhenQtDialogShown([&](QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
      for (int column = 0; column < 4; ++column) {
        const QModelIndex cell = model->index(row, column, view->rootIndex());
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
        // What the cell needs to show its text uncut, against what its column gives it.
        const int needed = view->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
        if (needed > view->header()->sectionSize(column)) {
          cut << cell.data().toString() + QStringLiteral(" (%1 > %2)")
                                              .arg(needed)
                                              .arg(view->header()->sectionSize(column));
        }
      }
    }
    length = view->header()->length();
    viewport = view->viewport()->width();
    dialog_frame = dialog.frameGeometry();
    screen = dialog.screen()->availableGeometry();
    dialog.reject();
  });
  Open();
  EXPECT_THAT(cut, IsEmpty());
  EXPECT_LE(length, viewport) << "the columns need a horizontal scroll bar";
  EXPECT_LE(dialog_frame.width(), screen.width());
}

// ---- The title of every box ----

// What a desktop's title bar needs to show a title whole: the title in its usual bold 11 point
// font, and its icon and three buttons beside it.
int TitleBarNeeds(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPointSizeF(std::max(font.pointSizeF(), 11.0));
  return QFontMetrics(font).horizontalAdvance(title) + 150;
}

struct Shown {
  QString title;
  int width = 0;
};

// Keeps the title and width of every box as it comes up, and closes it with its escape button.
class Boxes {
 public:
  Boxes()
      : user_([this] {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (box == nullptr || !box->isVisible() || box == last_) return;
          last_ = box;
          shown.push_back({box->windowTitle(), box->width()});
          box->button(box->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok)
              ->click();
        }) {}
  std::vector<Shown> shown;

 private:
  QPointer<QMessageBox> last_;
  User user_;
};

TEST_F(DesktopDialogs, EveryBoxHasRoomForItsWholeTitle) {
  test_support::WriteBytes(dir_ / "kept.mgp", "x");
  Boxes boxes;
  QWidget window;
  window.show();
  QtMessageService messages(&window);
  // The program's own boxes, each with a text shorter than its title bar.
  messages.ShowMessage(MessageKind::kWarning, u"x");
  messages.ShowMessage(MessageKind::kNotice, u"x");
  messages.ShowMessage(MessageKind::kQuestion, u"「もぐらっぱ」を終了してもよろしいですか？");
  // The replace question of Qt's own save dialog, titled with the dialog's title, and Qt's own
  // box for a file that is not there.
  auto enter = [](QFileDialog& dialog, const QString& name) {
    auto* name_box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    name_box->setText(name);
    QTest::keyClick(name_box, Qt::Key_Return);
    if (dialog.isVisible()) dialog.reject();
  };
  QtFileDialogService dialogs(&window);
  WhenQtDialogShown([&](QFileDialog& dialog) { enter(dialog, QStringLiteral("kept")); });
  dialogs.ShowFileDialog({FileDialogKind::kSave, kSaveTitle, kSaveFilter, 0,
                          InDir("new.mgp").toStdU16String(), u"mgp"});
  WhenQtDialogShown([&](QFileDialog& dialog) { enter(dialog, QStringLiteral("missing.csv")); });
  dialogs.ShowFileDialog({FileDialogKind::kOpen, u"csvファイルを選択してください。",
                          u"すべてのファイル(*.*)|*.*", kFileMustExist | kPathMustExist,
                          InDir("kept.mgp").toStdU16String(), u""});
  ASSERT_EQ(boxes.shown.size(), 5u);
  EXPECT_EQ(boxes.shown[3].title, Utf16(kSaveTitle));
  for (const Shown& box : boxes.shown) {
    EXPECT_GE(box.width, TitleBarNeeds(box.title)) << box.title.toStdString();
  }
}

}  // namespace
}  // namespace mogurappa
