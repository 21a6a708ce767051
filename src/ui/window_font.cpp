// SPDX-License-Identifier: MIT
#include "ui/window_font.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRawFont>
#include <QStyle>
#include <QtMath>
#include <algorithm>
#include <optional>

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

// What a caption may take: the widget's width less what the style draws beside the text.
struct CaptionRoom {
  QString text;
  int width = 0;
  int height = 0;
  const QLineEdit* edit = nullptr;  // measured by TextFits, which knows its margins
};

std::optional<CaptionRoom> RoomFor(const QWidget& widget) {
  const QStyle* style = widget.style();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    if (label->text().isEmpty()) return std::nullopt;
    return CaptionRoom{label->text(), label->contentsRect().width(),
                       label->contentsRect().height()};
  }
  if (const auto* option = qobject_cast<const QRadioButton*>(&widget)) {
    const int indicator = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, option) +
                          style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, option);
    return CaptionRoom{option->text(), widget.width() - indicator, widget.height()};
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    return CaptionRoom{button->text(), widget.width() - 2 * (frame + margin), widget.height()};
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
    return CaptionRoom{edit->text(), 0, 0, edit};
  }
  return std::nullopt;
}

// The advance widths of a font in its design units, read from its tables once, so that a
// caption's width at any size is known without laying it out at that size. Nullopt where the
// font has no such tables; kerning and shaping are not counted, which the check at the chosen
// size catches.
class DesignWidths {
 public:
  static std::optional<DesignWidths> Of(const QRawFont& raw) {
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray hmtx = raw.fontTable("hmtx");
    if (head.size() < 54 || hhea.size() < 36) return std::nullopt;
    const int units_per_em = U16(head, 18);
    const int metrics = U16(hhea, 34);
    if (units_per_em == 0 || metrics == 0 || hmtx.size() < 4 * metrics) return std::nullopt;
    return DesignWidths(raw, units_per_em, metrics, hmtx);
  }

  // In ems; the width at a pixel size is this times the pixel size.
  double Ems(const QString& text) const {
    double units = 0;
    for (const quint32 glyph : raw_.glyphIndexesForString(text)) {
      // Glyphs past the last metric share its advance.
      units += U16(hmtx_, 4 * std::min<qsizetype>(glyph, metrics_ - 1));
    }
    return units / units_per_em_;
  }

 private:
  DesignWidths(QRawFont raw, int units_per_em, int metrics, QByteArray hmtx)
      : raw_(std::move(raw)),
        units_per_em_(units_per_em),
        metrics_(metrics),
        hmtx_(std::move(hmtx)) {}
  static int U16(const QByteArray& table, qsizetype at) {
    return (static_cast<unsigned char>(table[at]) << 8) | static_cast<unsigned char>(table[at + 1]);
  }

  QRawFont raw_;
  int units_per_em_;
  qsizetype metrics_;
  QByteArray hmtx_;
};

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
  const std::optional<CaptionRoom> room = RoomFor(widget);
  if (!room) return true;
  if (room->edit != nullptr) return TextFits(*room->edit, font, room->text);
  return metrics.horizontalAdvance(room->text) <= room->width && metrics.height() <= room->height;
}

void UseJapaneseUiFamily() {
  QFont font = QApplication::font();
  font.setFamily(ChooseFamily());
  QApplication::setFont(font);
}

QFont ChooseWindowFont(const QList<const QWidget*>& captioned, double scale) {
  QFont font(ChooseFamily());
  font.setStyleHint(QFont::SansSerif);
  QList<CaptionRoom> rooms;
  QList<const QWidget*> measured;
  for (const QWidget* widget : captioned) {
    // Text boxes hold the user's text, not a caption.
    if (qobject_cast<const QLineEdit*>(widget) != nullptr) continue;
    if (std::optional<CaptionRoom> room = RoomFor(*widget)) {
      rooms << *room;
      measured << widget;
    }
  }
  const auto all_fit = [&measured](const QFont& candidate) {
    return std::all_of(measured.begin(), measured.end(),
                       [&](const QWidget* widget) { return CaptionFits(*widget, candidate); });
  };

  // From the usual Japanese UI size down, in the steps a font dialog offers. Laying the
  // captions out costs a start-up about 2 ms per pixel size, most of it loading
  // glyphs: the design widths tell which size fits, and only that size is laid out.
  const double largest = 9.0 * scale;
  const double smallest = 6.0 * scale;
  const double step = 0.25 * scale;
  font.setPointSizeF(largest);
  double size = largest;
  // How far the laid-out text may stray from its design width: rounding, and nothing more.
  constexpr int kRounding = 1;
  std::optional<DesignWidths> widths = DesignWidths::Of(QRawFont::fromFont(font));
  QList<double> ems;
  if (widths) {
    for (const CaptionRoom& room : rooms) ems << widths->Ems(room.text);
  }
  // The widths the captions take at a size by their design widths, at the pixel size the
  // font is drawn at (which may be rounded to whole pixels).
  const auto predicted = [&](double candidate) {
    QFont at = font;
    at.setPointSizeF(candidate);
    const qreal pixels = QRawFont::fromFont(at).pixelSize();
    QList<int> needed;
    for (const double em : ems) needed << qCeil(em * pixels);
    return needed;
  };
  const auto predicted_to_fit = [&](double candidate, int slack) {
    QFont at = font;
    at.setPointSizeF(candidate);
    const int height = QFontMetrics(at).height();
    const QList<int> needed = predicted(candidate);
    for (qsizetype i = 0; i < rooms.size(); ++i) {
      if (needed[i] > rooms[i].width + slack || height > rooms[i].height) return false;
    }
    return true;
  };
  if (widths) {
    while (size > smallest && !predicted_to_fit(size, 0)) size -= step;
  }
  font.setPointSizeF(size);
  if (all_fit(font)) {
    // Where the laid-out widths are the design widths, the next size up is known not to fit
    // without laying it out; elsewhere (kerning, a substituted face) it is tried.
    bool as_predicted = widths.has_value();
    const QFontMetrics metrics(font);
    const QList<int> needed = widths ? predicted(size) : QList<int>();
    for (qsizetype i = 0; as_predicted && i < rooms.size(); ++i) {
      as_predicted = std::abs(metrics.horizontalAdvance(rooms[i].text) - needed[i]) <= kRounding;
    }
    while (size + step <= largest + 1e-9) {
      QFont larger = font;
      larger.setPointSizeF(size + step);
      if (as_predicted && !predicted_to_fit(size + step, kRounding)) break;
      if (!all_fit(larger)) break;
      size += step;
      font = larger;
    }
    return font;
  }
  // Wider than predicted: search down as laid out.
  while (size > smallest) {
    size -= step;
    font.setPointSizeF(size);
    if (all_fit(font)) break;
  }
  return font;
}

QFont ChooseNumberBoxFont(const QLineEdit& box, const QFont& window_font, double scale) {
  QFont font = window_font;
  for (double size = window_font.pointSizeF(); size >= 6.0 * scale; size -= 0.25 * scale) {
    font.setPointSizeF(size);
    const QFontMetrics metrics(font);
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
      if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
        widest = digit;
    }
    if (TextFits(box, font, QString(4, widest))) return font;
  }
  return font;
}

}  // namespace mogurappa
