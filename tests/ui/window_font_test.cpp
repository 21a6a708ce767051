// SPDX-License-Identifier: MIT
#include "ui/window_font.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <ostream>
#include <set>
#include <string_view>

namespace mogurappa {
namespace {

struct EdgeCase {
  const char* name;
  const char16_t* caption;
  const char* kind;  // "label", "button" or "option"
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

std::unique_ptr<QWidget> Captioned(const EdgeCase& c) {
  const QString caption = QString::fromUtf16(c.caption);
  if (std::string_view(c.kind) == "button") return std::make_unique<QPushButton>(caption);
  if (std::string_view(c.kind) == "option") return std::make_unique<QRadioButton>(caption);
  return std::make_unique<QLabel>(caption);
}

class WindowFontAtTheEdge : public ::testing::TestWithParam<EdgeCase> {};

// Boxes a pixel narrower than, as wide as and a pixel wider than the caption at each size the
// family is drawn at: where rounding, or the design widths the choice starts from, could give a
// size that overflows or one smaller than the largest that fits.
TEST_P(WindowFontAtTheEdge, IsTheLargestSizeAtWhichTheCaptionFits) {
  const EdgeCase& c = GetParam();
  std::unique_ptr<QWidget> widget = Captioned(c);
  QFont font = ChooseWindowFont({});
  std::set<int> widths;
  for (double size = 9.0; size >= 6.5; size -= 0.25) {
    font.setPointSizeF(size);
    // The narrowest box in which the caption fits at this size.
    int low = 1;
    int high = 4000;
    while (low < high) {
      const int mid = (low + high) / 2;
      widget->setFixedSize(mid, 40);
      if (CaptionFits(*widget, font)) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    for (const int delta : {-1, 0, 1}) widths.insert(low + delta);
  }
  QFont smallest = font;
  smallest.setPointSizeF(6.0);
  for (const int width : widths) {
    widget->setFixedSize(width, 40);
    if (!CaptionFits(*widget, smallest)) continue;
    const QFont chosen = ChooseWindowFont({widget.get()});
    EXPECT_TRUE(CaptionFits(*widget, chosen)) << width << " px at " << chosen.pointSizeF();
    if (chosen.pointSizeF() < 9.0) {
      QFont larger = chosen;
      larger.setPointSizeF(chosen.pointSizeF() + 0.25);
      EXPECT_FALSE(CaptionFits(*widget, larger)) << width << " px at " << chosen.pointSizeF();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Captions, WindowFontAtTheEdge,
    ::testing::Values(
        EdgeCase{"JapaneseLabel",
                 u"②ここに条件イベントを一つ貼り付けてください。置き換える箇所は#1#、#2#"
                 u"…と番号で指定します。",
                 "label"},
        // Latin pairs that a font may kern, so that the laid-out width is not the design width.
        EdgeCase{"KernedLatinLabel", u"AVATAR WAVE To Yo LT AV Ta", "label"},
        EdgeCase{"Button", u"大量条件イベント作成開始！", "button"},
        EdgeCase{"OptionButton", u"カンマ区切り", "option"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mogurappa
