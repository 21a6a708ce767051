#include "ui/window_font.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

namespace mogurappa {
namespace {

// Qt's line edit keeps this many pixels between its frame and its text on each side.
constexpr int kLineEditTextMargin = 2;

bool TextFits(const QLineEdit& edit, const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
  const QMargins margins = edit.textMargins();
  const int needed_width = metrics.horizontalAdvance(text) + 2 * (frame + kLineEditTextMargin) +
                           margins.left() + margins.right();
  const int needed_height = metrics.height() + 2 * frame + margins.top() + margins.bottom();
  return needed_width <= edit.width() && needed_height <= edit.height();
}

QString ChooseFamily() {
  // IPAPGothic on Linux; the system's Japanese UI fonts on Windows.
  const QStringList preferred = {QStringLiteral("IPAPGothic"), QStringLiteral("Yu Gothic UI"),
                                 QStringLiteral("Meiryo UI"), QStringLiteral("MS UI Gothic")};
  // Qt 6.4 answers hasFamily() for a name in another language only once the database has
  // loaded its families; before that, the first question gets a wrong no.
  QFontDatabase::families();
  for (const QString& family : preferred) {
    // The database lists a family under its name in the user's language ("IPA Pゴシック" under
    // ja_JP) but knows its other names; the name it resolves to is the one to ask for.
    if (QFontDatabase::hasFamily(family)) return QFontInfo(QFont(family)).family();
  }
  return QApplication::font().family();
}

}  // namespace

bool CaptionFits(const QWidget& widget, const QFont& font) {
  const QFontMetrics metrics(font);
  const QStyle* style = widget.style();
  int needed_width = 0;
  int available_width = widget.width();
  int needed_height = metrics.height();
  int available_height = widget.height();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    if (label->text().isEmpty()) return true;
    needed_width = metrics.horizontalAdvance(label->text());
    available_width = label->contentsRect().width();
    available_height = label->contentsRect().height();
  } else if (const auto* option = qobject_cast<const QRadioButton*>(&widget)) {
    needed_width = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) +
                   style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option) +
                   metrics.horizontalAdvance(option->text());
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    needed_width = metrics.horizontalAdvance(button->text()) + 2 * (frame + margin);
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
    return TextFits(*edit, font, edit->text());
  } else {
    return true;
  }
  return needed_width <= available_width && needed_height <= available_height;
}

void UseJapaneseUiFamily() {
  QFont font = QApplication::font();
  font.setFamily(ChooseFamily());
  QApplication::setFont(font);
}

QFont ChooseWindowFont(const QList<const QWidget*>& captioned) {
  QFont font(ChooseFamily());
  font.setStyleHint(QFont::SansSerif);
  // From the usual Japanese UI size down, in the steps a font dialog offers.
  for (double size = 9.0; size >= 6.0; size -= 0.25) {
    font.setPointSizeF(size);
    bool fits = true;
    for (const QWidget* widget : captioned) {
      fits = fits && (qobject_cast<const QLineEdit*>(widget) || CaptionFits(*widget, font));
    }
    if (fits) return font;
  }
  return font;
}

QFont ChooseNumberBoxFont(const QLineEdit& box, const QFont& window_font) {
  QFont font = window_font;
  for (double size = window_font.pointSizeF(); size >= 6.0; size -= 0.25) {
    font.setPointSizeF(size);
    const QFontMetrics metrics(font);
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
      if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) widest = digit;
    }
    if (TextFits(box, font, QString(4, widest))) return font;
  }
  return font;
}

}  // namespace mogurappa
