// SPDX-License-Identifier: MIT

// The window's font. The layout is fixed in pixels, so the font must fit it: a proportional
// Japanese UI font at the largest size at which every caption fits its box.
#pragma once

#include <QFont>
#include <QLineEdit>
#include <QList>
#include <QWidget>

namespace mogurappa {

// Whether the widget's caption fits inside the widget in the given font: labels, buttons,
// option buttons and single-line text boxes. Widgets without a caption always fit.
bool CaptionFits(const QWidget& widget, const QFont& font);

// The application's default family becomes the window's proportional Japanese UI family, so
// that message boxes and file dialogs, which are windows of their own and take the
// application's font, do not fall back to a fixed-pitch face. The size stays.
void UseJapaneseUiFamily();

// Text boxes hold the user's text rather than a caption, so they do not take part. scale: that
// of the window, whose font is never larger than the usual size at that scale.
QFont ChooseWindowFont(const QList<const QWidget*>& captioned, double scale = 1.0);

// The start-number box is narrow: at most the window's font, and small enough that four of the
// widest digits show whole.
QFont ChooseNumberBoxFont(const QLineEdit& box, const QFont& window_font, double scale = 1.0);

}  // namespace mogurappa
