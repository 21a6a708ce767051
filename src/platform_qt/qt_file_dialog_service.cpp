// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QWindow>
#include <algorithm>

#include "platform_qt/qt_services.h"
#include "platform_qt/qt_shared_dialog_state.h"

namespace mogurappa {

namespace {

// As the installed file type names it.
constexpr char16_t kSettingsFileType[] = u"もぐらっぱ設定ファイル";

struct NameFilter {
  QString description;
  QStringList patterns;
  QString qt_filter() const {
    return description + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
};

QList<NameFilter> NameFilters(std::u16string_view filter) {
  const QStringList parts = QString::fromStdU16String(std::u16string(filter)).split(u'|');
  QList<NameFilter> filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    // Qt's "*.*" hides files without a dot.
    for (QString& pattern : patterns) {
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    filters.append({parts[i], patterns});
  }
  return filters;
}

// Any regular file counts, as for reading; a folder is never replaced.
bool IsFileToReplace(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && !info.isDir();
}

// Qt's own question in its own words, so that it reads the same whichever dialog asked it, but
// about the full path: the dialog that showed the folder may have closed already, and the same
// name may well be in another folder too.
bool AskToReplace(QWidget* parent, const QString& title, const QString& path) {
  const QString text =
      QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
          .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
  return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

// The save dialog adds the settings suffix itself instead of through Qt's default suffix: a
// desktop's own dialog asks about the name as typed and Qt adds the suffix only after it has
// closed, so "foo" would replace foo.mgp unasked. Qt's own dialog asks here, about the name that
// will be written, and stays open on No.
class SaveDialog : public QFileDialog {
 public:
  SaveDialog(QWidget* parent, const QString& title, QList<NameFilter> filters, QString suffix)
      : QFileDialog(parent, title), filters_(std::move(filters)), suffix_(std::move(suffix)) {}

  // The suffix goes only onto a name typed without one while a filter of that suffix is
  // selected: "all files" takes the name as typed.
  QString Written(const QString& typed) const {
    const QString selected = selectedNameFilter();
    bool matches = false;
    for (const NameFilter& filter : filters_) {
      // The dialog names the filter by its description alone while it hides the patterns.
      if (selected == filter.description || selected == filter.qt_filter()) {
        matches = filter.patterns.contains(QStringLiteral("*.") + suffix_, Qt::CaseInsensitive);
        break;
      }
    }
    const QFileInfo info(typed);
    if (!matches || suffix_.isEmpty() || info.isDir() || info.fileName().contains(u'.')) {
      return typed;
    }
    return typed + u'.' + suffix_;
  }

  // The name that will be written, once asked about here (or found free); empty otherwise.
  const QString& confirmed() const { return confirmed_; }

  void accept() override {
    const QStringList files = selectedFiles();
    // A desktop's dialog has closed by now: its choice is checked once exec() returns.
    const bool shown_here = windowHandle() != nullptr && windowHandle()->isVisible();
    if (!shown_here || files.isEmpty() || QFileInfo(files.first()).isDir()) {
      QFileDialog::accept();
      return;
    }
    const QString written = Written(files.first());
    if (IsFileToReplace(written) && !AskToReplace(this, windowTitle(), written)) return;
    confirmed_ = written;
    // Qt would ask again, and about the name as typed rather than the one written.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    QFileDialog::accept();
  }

 private:
  QList<NameFilter> filters_;
  QString suffix_;
  QString confirmed_;
};

// Qt's own dialog names a settings file by the program's type, also before that type is
// installed, when the shared database takes *.mgp for another program's file.
class SettingsFileType : public QObject, public QFileIconProvider {
 public:
  explicit SettingsFileType(QObject* owner) : QObject(owner) {}

  QString type(const QFileInfo& info) const override {
    if (IsSettingsFile(info)) return QString::fromUtf16(kSettingsFileType);
    return QFileIconProvider::type(info);
  }
  QIcon icon(const QFileInfo& info) const override {
    const QIcon program = QGuiApplication::windowIcon();
    if (IsSettingsFile(info) && !program.isNull()) return program;
    return QFileIconProvider::icon(info);
  }

 private:
  static bool IsSettingsFile(const QFileInfo& info) {
    return info.isFile() && info.suffix().compare(QStringLiteral("mgp"), Qt::CaseInsensitive) == 0;
  }
};

// Qt sizes the columns of its own dialog for English texts, so the Japanese sizes, types and
// dates come out cut ("45…イト", "もぐ…イル"). Once the dialog is laid out, each column gets
// room for what it shows for ordinary files, and the dialog grows until they all fit.
class WholeColumns : public QObject {
 public:
  explicit WholeColumns(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    dialog.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Show) Fit();
    return false;
  }

 private:
  void Fit() {
    auto* view = dialog_.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) return;  // the desktop's own dialog
    QHeaderView* header = view->header();
    if (header->count() < 4) return;
    const QFontMetrics metrics = view->fontMetrics();
    // Every digit as the widest one: a date or a size of other digits is no wider.
    QChar wide_digit = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
      if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(wide_digit)) {
        wide_digit = digit;
      }
    }
    const auto widest = [&](const QStringList& texts) {
      int width = 0;
      for (QString text : texts) {
        for (QChar& c : text) {
          if (c.isDigit()) c = wide_digit;
        }
        width = std::max(width, metrics.horizontalAdvance(text));
      }
      // The cell's margins, and a character to spare for a longer name or type.
      return width + 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) +
             2 + metrics.horizontalAdvance(u'0') + metrics.horizontalAdvance(u'あ');
    };
    // Sizes and dates are written in the system's locale, types in the program's language.
    const QLocale system = QLocale::system();
    QStringList sizes;
    for (const qint64 bytes :
         {qint64(999), (qint64(1) << 20) - 1, (qint64(1) << 30) - 1, (qint64(1) << 40) - 1}) {
      sizes << system.formattedDataSize(bytes);
    }
    QStringList types = {
        QString::fromUtf16(kSettingsFileType),
        QGuiApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms")};
    const QMimeDatabase mime;
    for (const char* name : {"text/csv", "text/plain", "text/tab-separated-values",
                             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}) {
      types << mime.mimeTypeForName(QString::fromLatin1(name)).comment();
    }
    const QString date =
        system.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    const int icon = view->iconSize().isValid()
                         ? view->iconSize().width()
                         : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    // An ordinary name: twenty Japanese characters.
    const int wanted[4] = {widest({QString(20, u'あ')}) + icon + 4, widest(sizes), widest(types),
                           widest({date})};
    int others = 0;
    for (int i = 1; i < 4; ++i) {
      // A column the user hid in an earlier run (Qt keeps the header's state) stays hidden.
      if (header->isSectionHidden(i)) continue;
      const int width = std::max({wanted[i], header->sectionSize(i), header->sectionSizeHint(i)});
      header->resizeSection(i, width);
      others += width;
    }
    const int name = std::max({wanted[0], header->sectionSize(0), header->sectionSizeHint(0)});
    // The view's own frame and scroll bar stay as they are; only the columns need room.
    const int needed =
        name + others + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();
    const int grow = needed - view->width();
    if (grow > 0) {
      const QScreen* screen = dialog_.screen();
      const int most = screen != nullptr ? screen->availableGeometry().width() : 0;
      dialog_.resize(std::max(dialog_.width(), std::min(dialog_.width() + grow, most)),
                     dialog_.height());
    }
    header->resizeSection(0, name);
  }

  QFileDialog& dialog_;
};

void SetUp(QFileDialog& dialog, const FileDialogRequest& request) {
  const bool save = request.kind == FileDialogKind::kSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save || !(request.flags & kFileMustExist) ? QFileDialog::AnyFile
                                                               : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  // The replace question is asked here, about the name that will be written (with the suffix
  // it gets) and in the program's words: a desktop's dialog would ask about the name as typed,
  // and then this one again. Qt's own dialog asks in SaveDialog::accept().
  if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilter(QtNameFilter(request.filter));
  dialog.setIconProvider(new SettingsFileType(&dialog));
  new WholeColumns(dialog);
  // Qt's own dialog (used where the desktop offers none) opens cramped.
  dialog.resize(dialog.sizeHint().expandedTo(QSize(780, 480)));
}

void Offer(QFileDialog& dialog, const QString& offered) {
  if (offered.isEmpty()) return;
  const QFileInfo info(offered);
  // A remembered folder, before anything is chosen in this run.
  if (info.isDir()) {
    dialog.setDirectory(offered);
    return;
  }
  // The folder of the name, set as a folder: the system's own dialogs take only the name from
  // selectFile() and open wherever a dialog was last, or in the current folder, which is the
  // program's own when it was started from its icon.
  dialog.setDirectory(info.absolutePath());
  dialog.selectFile(info.absoluteFilePath());
}

std::optional<QString> Chosen(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first();
}

std::u16string Native(const QString& path) {
  return QDir::toNativeSeparators(path).toStdU16String();
}

}  // namespace

QString QtNameFilter(std::u16string_view filter) {
  QStringList names;
  for (const NameFilter& name : NameFilters(filter)) names << name.qt_filter();
  return names.join(QStringLiteral(";;"));
}

std::optional<std::u16string> QtFileDialogService::ShowFileDialog(
    const FileDialogRequest& request) {
  const QString title = QString::fromStdU16String(request.title);
  QString offered = QString::fromStdU16String(request.initial_name);
  // Outlives every dialog below.
  const QtSharedDialogState shared_state;
  if (request.kind != FileDialogKind::kSave) {
    QFileDialog dialog(parent_, title);
    SetUp(dialog, request);
    Offer(dialog, offered);
    const std::optional<QString> chosen = Chosen(dialog);
    if (!chosen) return std::nullopt;
    return Native(*chosen);
  }

  const QString suffix = QString::fromStdU16String(request.default_suffix);
  const QList<NameFilter> filters = NameFilters(request.filter);
  QString selected_filter;
  for (;;) {
    SaveDialog dialog(parent_, title, filters, suffix);
    SetUp(dialog, request);
    if (!selected_filter.isEmpty()) dialog.selectNameFilter(selected_filter);
    Offer(dialog, offered);
    const std::optional<QString> typed = Chosen(dialog);
    if (!typed) return std::nullopt;
    const QString name = dialog.Written(*typed);
    // Asked about already by Qt's own dialog; a desktop's asks nothing (see SetUp()).
    if (name == dialog.confirmed()) return Native(name);
    if (!IsFileToReplace(name) || AskToReplace(parent_, title, name)) return Native(name);
    // No: back to the dialog, with the name as the user typed it.
    offered = *typed;
    selected_filter = dialog.selectedNameFilter();
  }
}

}  // namespace mogurappa
