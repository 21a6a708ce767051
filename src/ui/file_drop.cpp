// SPDX-License-Identifier: MIT
#include "ui/file_drop.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace mogurappa {

DraggedFiles DraggedFilesOf(const QMimeData& data) {
  DraggedFiles dragged;
  if (!data.hasUrls()) return dragged;
  const QList<QUrl> urls = data.urls();
  for (const QUrl& url : urls) {
    // A web link is text to the template box, as before.
    if (!url.isLocalFile()) return dragged;
  }
  dragged.files = !urls.isEmpty();
  if (urls.size() != 1) return dragged;
  const QString path = urls.front().toLocalFile();
  if (QFileInfo(path).isFile()) dragged.file = QDir::toNativeSeparators(path);
  return dragged;
}

FileDrop::FileDrop(QWidget& window, std::function<void(std::u16string)> open)
    : QObject(&window), window_(window), open_(std::move(open)) {
  // Drags over controls that take no drops of their own go to the window.
  window_.setAcceptDrops(true);
  // Over the text boxes too, which take drops of their own: seen before they see them.
  qApp->installEventFilter(this);
}

FileDrop::~FileDrop() { qApp->removeEventFilter(this); }

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != &window_) {
    return false;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  try {
    const DraggedFiles dragged = DraggedFilesOf(*drop->mimeData());
    if (!dragged.files) return false;
    if (!dragged.file) {
      // Refused here, so that no text box takes the names as text instead.
      drop->ignore();
      return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
      QTimer::singleShot(0, &window_,
                         [open = open_, file = dragged.file->toStdU16String()] { open(file); });
    }
  } catch (...) {
    // Nothing may leave an event filter; a drop that cannot even be looked at is refused.
    drop->ignore();
  }
  return true;
}

}  // namespace mogurappa
