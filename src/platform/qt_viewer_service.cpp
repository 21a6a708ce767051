#include <QDesktopServices>
#include <QUrl>

#include "platform/qt_services.h"
#include "platform/unicode.h"

#ifdef _WIN32
#include "platform/notepad_viewer.h"
#endif

namespace mogurappa {

std::optional<std::u16string> QtViewerService::OpenInViewer(const std::filesystem::path& file) {
#ifdef _WIN32
  return NotepadViewer().OpenInViewer(file);
#else
  // The desktop opens the file with its own argument list, never through a shell.
  const QString path = QString::fromStdU16String(DisplayPath(file));
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return std::nullopt;
  return u"「" + DisplayPath(file) + u"」を開くテキストエディターを起動できませんでした。";
#endif
}

}  // namespace mogurappa
