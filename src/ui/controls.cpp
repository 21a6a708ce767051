// SPDX-License-Identifier: MIT
#include "ui/controls.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextCursor>
#include <cmath>

namespace mogurappa {

CommandButton::CommandButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
  // Qt's auto-default would press the button on Enter too, but also lets a dialog parent make it
  // the default; this window has none, so Enter is handled here instead.
  setAutoDefault(false);
  setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    // A held key repeats; one press is one command.
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

namespace {

// The room QLineEdit keeps between its contents rectangle and its text.
constexpr int kLineEditTextMargin = 2;

// What the text's start may move right to fall on a whole device pixel. A quarter step of scale
// (125 %, 150 %, 175 %) needs at most one logical pixel for a start that is already on a whole
// one at 100 %, as the box's is.
constexpr int kMostAlignment = 1;

}  // namespace

// The room for the alignment is there from the start, so that the font chosen for the box (which
// counts the margins) fits with it.
StartNumberEdit::StartNumberEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
  setTextMargins(kMostAlignment, 0, 0, 0);
}

// Qt clips selected text to its selection, which starts where the text starts. At 125 % and
// 150 % that start falls inside a device pixel, and the first digit, drawn from the whole pixel
// before it, loses its left edge while the box has the focus and its number is selected. The text
// is moved right until it starts on a whole device pixel; the scale is known only where the box
// is shown, and may change when the window moves to another screen.
void StartNumberEdit::paintEvent(QPaintEvent* event) {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  const int start = mapTo(window(), QPoint(contents.left() + kLineEditTextMargin, 0)).x();
  const qreal ratio = devicePixelRatioF();
  int margin = 0;
  while (margin < kMostAlignment) {
    const qreal device = (start + margin) * ratio;
    if (std::abs(device - std::round(device)) < 0.01) break;
    ++margin;
  }
  if (textMargins().left() != margin) setTextMargins(margin, 0, 0, 0);
  QLineEdit::paintEvent(event);
}

void StartNumberEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  selectAll();
  select_on_release_ = event->reason() == Qt::MouseFocusReason;
}

void StartNumberEdit::mousePressEvent(QMouseEvent* event) {
  if (select_on_release_) {
    // The click that brought the focus must not undo the selection.
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void StartNumberEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (select_on_release_) {
    select_on_release_ = false;
    selectAll();
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

TemplateEdit::TemplateEdit(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTabChangesFocus(true);
  connect(document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
    if (removed != 0 || added != 0) set_text_valid_ = false;
  });
  // A selection shows only while the box has the focus.
  QPalette colours = palette();
  colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Base));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Text));
  setPalette(colours);
}

std::u16string TemplateEdit::Text() const {
  if (set_text_valid_) return set_text_;
  // The raw text keeps no-break spaces that toPlainText() would turn into spaces. Shift+Enter
  // makes a line separator, which the user means as a line break too.
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return text.toStdU16String();
}

void TemplateEdit::SetText(std::u16string_view text) {
  setPlainText(QString::fromStdU16String(std::u16string(text)));
  set_text_ = text;
  set_text_valid_ = true;
}

void TemplateEdit::SelectAllText() {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::Start);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void SetOptionSelected(QRadioButton& button, bool selected) {
  if (selected || !button.isChecked()) {
    button.setChecked(selected);
    return;
  }
  button.setAutoExclusive(false);
  button.setChecked(false);
  button.setAutoExclusive(true);
}

}  // namespace mogurappa
