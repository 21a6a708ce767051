// SPDX-License-Identifier: MIT

// Files dropped anywhere on a window, its text boxes included: the one local file of a drop is
// handed on as a path. A drop of anything else (text, a web link) goes on to the control under
// the pointer as usual, so text still drops into the template box as text.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QMimeData;
class QWidget;

namespace mogurappa {

// What the drag holds, seen as files: not files at all, files the window cannot take (several,
// a folder, a file that is gone), or the one file to take.
struct DraggedFiles {
  bool files = false;
  std::optional<QString> file;
};
DraggedFiles DraggedFilesOf(const QMimeData& data);

class FileDrop : public QObject {
 public:
  // open runs once the drop has ended, so that a message it shows does not hold up the drag.
  FileDrop(QWidget& window, std::function<void(std::u16string)> open);
  ~FileDrop() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<void(std::u16string)> open_;
};

}  // namespace mogurappa
