#include <QFileDialog>
#include <QFileInfo>

#include "platform/qt_services.h"

namespace mogurappa {

QString QtNameFilter(std::u16string_view filter) {
  const QString text = QString::fromStdU16String(std::u16string(filter));
  QStringList names;
  const QStringList parts = text.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    // Qt's "*.*" hides files without a dot.
    for (QString& pattern : patterns) {
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    names << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return names.join(QStringLiteral(";;"));
}

std::optional<std::u16string> QtFileDialogService::ShowFileDialog(const FileDialogRequest& request) {
  QFileDialog dialog(parent_, QString::fromStdU16String(request.title));
  const bool save = request.kind == FileDialogKind::kSave;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save || !(request.flags & kFileMustExist) ? QFileDialog::AnyFile
                                                                : QFileDialog::ExistingFile);
  // The chosen name is used as it stands: no added suffix, no overwrite question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilter(QtNameFilter(request.filter));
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
