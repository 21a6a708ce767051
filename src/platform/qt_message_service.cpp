/*
 * Shows a message as a modal Qt box and reduces the user's answer to one bool. The kind picks the
 * icon and the buttons, and the call returns once the box is closed.
 */
#include <QMessageBox>

#include "platform/qt_services.h"

namespace mogurappa {

bool QtMessageService::ShowMessage(MessageKind kind, std::u16string_view text) {
  QString body = QString::fromStdU16String(std::u16string(text));
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(parent_);
  box.setWindowTitle(QString::fromStdU16String(kApplicationTitle));
  box.setText(body);
  // Without this Qt guesses the format, and text that looks like HTML would be rendered as markup.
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
      // Esc or closing the box thus counts as No.
      box.setEscapeButton(QMessageBox::No);
      break;
  }
  // An OK-only box returns Ok, so warnings and notices give false.
  return box.exec() == QMessageBox::Yes;
}

}  // namespace mogurappa
