#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWindow>

#include "platform/qt_services.h"

namespace mogurappa {

namespace {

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

void SetUp(QFileDialog& dialog, const FileDialogRequest& request) {
  const bool save = request.kind == FileDialogKind::kSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save || !(request.flags & kFileMustExist) ? QFileDialog::AnyFile
                                                               : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilter(QtNameFilter(request.filter));
  // Qt's own dialog (used where the desktop offers none) opens cramped, its dates cut off.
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
    // Asked about already: by Qt's own dialog here, or by the desktop's about the same name.
    if (name == dialog.confirmed() || name == *typed) return Native(name);
    if (!IsFileToReplace(name) || AskToReplace(parent_, title, name)) return Native(name);
    // No: back to the dialog, with the name as the user typed it.
    offered = *typed;
    selected_filter = dialog.selectedNameFilter();
  }
}

}  // namespace mogurappa
