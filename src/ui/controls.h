// SPDX-License-Identifier: MIT

// The window's text boxes and option buttons, with the behaviours the window's controls have
// beyond Qt's defaults.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <string>

namespace mogurappa {

// A command button that Enter presses while it has the focus, as Space does, the way buttons
// work on Windows. It never becomes the window's default, so Enter elsewhere presses nothing.
class CommandButton : public QPushButton {
 public:
  CommandButton(const QString& caption, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// Selects its whole text whenever it gets the focus, so that typing replaces the number; also
// when the focus comes with a mouse click, which would otherwise just place the cursor.
class StartNumberEdit : public QLineEdit {
 public:
  StartNumberEdit(const QString& text, QWidget* parent);

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool select_on_release_ = false;
};

// The template box. Its text has CR LF line breaks. A text set by the program is kept exactly
// (a lone CR or LF included) for as long as the user does not edit it, so that a loaded
// template is saved and generated letter for letter.
class TemplateEdit : public QPlainTextEdit {
 public:
  explicit TemplateEdit(QWidget* parent);

  std::u16string Text() const;
  void SetText(std::u16string_view text);
  void SelectAllText();

 private:
  std::u16string set_text_;
  bool set_text_valid_ = false;
};

// Option buttons of one group: selecting one clears the other, but clearing one leaves the other
// as it is, so both can end up cleared (Qt's exclusive buttons refuse to be cleared).
void SetOptionSelected(QRadioButton& button, bool selected);

}  // namespace mogurappa
