// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <algorithm>

#include "platform_qt/qt_services.h"

namespace mogurappa {

namespace {

// What a desktop's title bar needs beside the title: the window's icon, three buttons and the
// margins at both ends. Qt leaves 50 pixels, and measures the title in the window's font rather
// than a title bar's (bold, and larger), so a long title came out cut:
// 「保存するフ… ください。」.
constexpr int kTitleBarButtons = 160;
constexpr double kTitleBarPointSize = 11;

int TitleBarWidth(const QString& title) {
  QFont font = QApplication::font();
  font.setBold(true);
  if (font.pointSizeF() < kTitleBarPointSize) font.setPointSizeF(kTitleBarPointSize);
  return QFontMetrics(font).horizontalAdvance(title) + kTitleBarButtons;
}

// Widens a box through its button row, which spans the box: Qt sizes a box to its layout's
// minimum, never below it, whenever it lays the box out again.
void MakeRoomForTitle(QMessageBox& box) {
  auto* buttons = box.findChild<QDialogButtonBox*>();
  if (buttons == nullptr || box.layout() == nullptr) return;
  int width = TitleBarWidth(box.windowTitle());
  // No wider than Qt lets a box be.
  if (const QScreen* screen = box.screen()) {
    const int available = screen->availableGeometry().width();
    width = std::min(width, available <= 1024 ? available : std::min(available - 480, 1000));
  }
  const QMargins margins = box.layout()->contentsMargins();
  buttons->setMinimumWidth(std::max(0, width - margins.left() - margins.right()));
}

class TitleRoom : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Before the box's own handling of Show, where it takes its size.
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) MakeRoomForTitle(*box);
    }
    return false;
  }
};

}  // namespace

void KeepMessageBoxTitlesWhole(QApplication& app) { app.installEventFilter(new TitleRoom(&app)); }

bool QtMessageService::ShowMessage(MessageKind kind, std::u16string_view text) {
  QString body = QString::fromStdU16String(std::u16string(text));
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(parent_);
  box.setWindowTitle(QString::fromStdU16String(kApplicationTitle));
  box.setText(body);
  box.setTextFormat(Qt::PlainText);
  switch (kind) {
    case MessageKind::kWarning:
      box.setIcon(QMessageBox::Warning);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MessageKind::kNotice:
      box.setIcon(QMessageBox::NoIcon);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MessageKind::kQuestion:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
  }
  return box.exec() == QMessageBox::Yes;
}

}  // namespace mogurappa
