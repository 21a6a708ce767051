#include <QFileDialog>
#include <QFileInfo>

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

}  // namespace

QString QtNameFilter(std::u16string_view filter) {
  QStringList names;
  for (const NameFilter& name : NameFilters(filter)) names << name.qt_filter();
  return names.join(QStringLiteral(";;"));
}

std::optional<std::u16string> QtFileDialogService::ShowFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(parent_, QString::fromStdU16String(request.title));
  const bool save = request.kind == FileDialogKind::kSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save || !(request.flags & kFileMustExist) ? QFileDialog::AnyFile
                                                               : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilter(QtNameFilter(request.filter));
  if (save && !request.default_suffix.empty()) {
    // Only while a filter of that suffix is selected: "all files" takes the name as typed.
    const QString suffix = QString::fromStdU16String(request.default_suffix);
    const QList<NameFilter> filters = NameFilters(request.filter);
    const auto follow_filter = [&dialog, suffix, filters](const QString& selected) {
      bool matches = false;
      for (const NameFilter& filter : filters) {
        // The dialog names the filter by its description alone while it hides the patterns.
        if (selected == filter.description || selected == filter.qt_filter()) {
          matches = filter.patterns.contains(QStringLiteral("*.") + suffix, Qt::CaseInsensitive);
          break;
        }
      }
      dialog.setDefaultSuffix(matches ? suffix : QString());
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow_filter);
    follow_filter(dialog.selectedNameFilter());
  }
  if (!request.initial_name.empty()) {
    const QString initial = QString::fromStdU16String(request.initial_name);
    // A remembered folder, before anything is chosen in this run.
    if (QFileInfo(initial).isDir()) {
      dialog.setDirectory(initial);
    } else {
      dialog.selectFile(initial);
    }
  }
  // Qt's own dialog (used where the desktop offers none) opens cramped, its dates cut off.
  dialog.resize(dialog.sizeHint().expandedTo(QSize(780, 480)));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(files.first()).toStdU16String();
}

}  // namespace mogurappa
