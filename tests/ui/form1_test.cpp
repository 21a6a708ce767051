// SPDX-License-Identifier: MIT
#include "ui/form1.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "support/fake_services.h"
#include "support/printing.h"
#include "support/temp_dir.h"
#include "support/window_under_test.h"
#include "ui/window_fit.h"
#include "ui/window_font.h"
#include "ui/window_frame.h"

namespace mogurappa {
namespace {

using test_support::ReadBytes;
using test_support::ShownMessage;
using test_support::WriteBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Brings the real window up and active before each test body, because focus, selection and typed
// keys mean nothing in a window without the keyboard focus. The parameterised suites further down
// derive from it too.
class Form1Test : public ::testing::Test, protected test_support::WindowUnderTest<> {
 protected:
  Form1Test() {
    window_.show();
    window_.activateWindow();
    // gtest's ASSERT macros cannot be used in a constructor, so a window that never becomes active
    // is recorded as a failure and the test body still runs.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  QPlainTextEdit* Template() { return Child<QPlainTextEdit>("txtEvent"); }
  QLineEdit* StartNo() { return Child<QLineEdit>("txtStartNo"); }

  // A key as the user types it: to whichever control has the focus.
  void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    // Keeps a null widget away from keyClick. An ASSERT in a helper ends only the helper: the
    // calling test goes on, without the key.
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
  }

  void Focus(QWidget* widget) {
    // The Tab reason stands for a user travelling by keyboard. Qt widgets look at the reason;
    // QLineEdit, for one, selects its text by itself when Tab brings the focus, but not when a
    // click does.
    widget->setFocus(Qt::TabFocusReason);
    // Lets anything the focus change has queued run before the caller looks at the result.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), widget);
  }
};

TEST_F(Form1Test, WindowHasItsCaptionAndAFixedClientArea) {
  EXPECT_EQ(window_.windowTitle().toStdU16String(),
            u"カザネル　大量条件イベント作成ツール「もぐらっぱ」");
  EXPECT_EQ(window_.size(), QSize(990, 702));
  // Equal minimum and maximum sizes are what keep the user from resizing the window. Like size(),
  // they leave out the frame, so the title bar comes on top of the 702 pixels.
  EXPECT_EQ(window_.minimumSize(), QSize(990, 702));
  EXPECT_EQ(window_.maximumSize(), QSize(990, 702));
  const Qt::WindowFlags flags = window_.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

// tmp.txt opens in Notepad on Windows, in the desktop's text editor elsewhere.
#ifdef _WIN32
const std::u16string kLabel5 =
    u"←⑤このボタンを押すと④で指定したCSVファイルの行数分だけ条件イベントが作成され、メモ帳で"
    u"表示されます。";
#else
const std::u16string kLabel5 =
    u"←⑤このボタンを押すと④で指定したCSVファイルの行数分だけ条件イベントが作成され、テキスト"
    u"エディターで表示されます。";
#endif

struct FitCase {
  const char* name;
  QSize available;  // the screen's area for windows
  QSize frame;      // what the window's frame adds
  WindowFit fit;
};

class WindowFitting : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitting, TakesHeightFromTheTemplateBoxFirstThenScalesTheWholeWindow) {
  const FitCase& c = GetParam();
  const WindowFit fit =
      FitWindow(c.available.width(), c.available.height(), c.frame.width(), c.frame.height());
  EXPECT_EQ(fit, c.fit) << fit.scale << " " << fit.client_width << "x" << fit.client_height << " "
                        << fit.template_box;
  if (fit.scale > kSmallestScale) {
    EXPECT_LE(fit.client_width + c.frame.width(), c.available.width());
    EXPECT_LE(fit.client_height + c.frame.height(), c.available.height());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFitting,
    ::testing::Values(
        FitCase{"RoomToSpare", {1920, 1040}, {2, 30}, {1.0, 990, 702, 465}},
        FitCase{"ExactlyHighEnough", {1920, 732}, {2, 30}, {1.0, 990, 702, 465}},
        FitCase{"OnePixelShort", {1920, 731}, {2, 30}, {1.0, 990, 701, 464}},
        // 1920x1080 at 150 %: 720 logical pixels, a Windows title bar and border.
        FitCase{"LaptopAt150Percent", {1280, 720}, {2, 31}, {1.0, 990, 689, 452}},
        FitCase{"NoFrameAtAll", {1280, 720}, {0, 0}, {1.0, 990, 702, 465}},
        // The template box keeps a third of itself: just enough, and a pixel short of it.
        FitCase{"LowestAtFullSize", {1920, 422}, {2, 30}, {1.0, 990, 392, 155}},
        FitCase{"BelowTheLeastBox", {1920, 421}, {2, 30}, {391.0 / 392, 987, 391, 155}},
        FitCase{"ExactlyWideEnough", {992, 1040}, {2, 30}, {1.0, 990, 702, 465}},
        // 1366x768 at 150 % under a window manager's frame: too narrow, then also too low at
        // the smaller scale, where the box gives up height as at full size.
        FitCase{"NarrowAt150Percent", {910, 512}, {2, 30}, {908.0 / 990, 908, 482, 264}},
        // The same at 200 %: the width decides the scale.
        FitCase{"NarrowAt200Percent", {683, 384}, {2, 30}, {681.0 / 990, 681, 354, 191}},
        // Lower than any layout at a scale of its own: the least box at the scale that fits.
        FitCase{"FarTooLow", {1920, 300}, {2, 30}, {270.0 / 392, 682, 270, 106}},
        // Too small to read at all: no smaller than a quarter.
        FitCase{"Tiny", {100, 80}, {2, 30}, {0.25, 248, 98, 38}}),
    test_support::CaseName());

// The window on a screen too low for it: every control but the template box keeps its size, the
// controls under the box keep their distance from the window's bottom edge, and a screen high
// enough gives back the layout's own sizes, never more.
TEST_F(Form1Test, FitsALowScreenWithTheTemplateBoxAlone) {
  std::vector<std::pair<QWidget*, QRect>> laid_out;
  for (QWidget* child : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    laid_out.emplace_back(child, child->geometry());
  }
  QWidget* box = Template();
  const int box_bottom = box->geometry().bottom();
  const int frame = window_.frameGeometry().height() - window_.height();
  struct Step {
    int available;
    int given_up;
  };
  for (const Step step : {Step{702 + frame - 40, 40}, Step{702 + frame - 1, 1}, Step{2000, 0},
                          Step{392 + frame, 465 - 155}, Step{702 + frame, 0}}) {
    window_.FitInto(QRect(0, 0, 1920, step.available));
    EXPECT_EQ(window_.size(), QSize(990, 702 - step.given_up)) << step.available;
    for (const auto& [control, geometry] : laid_out) {
      QRect expected = geometry;
      if (control == box) {
        expected.setHeight(geometry.height() - step.given_up);
      } else if (geometry.top() > box_bottom) {
        expected.translate(0, -step.given_up);
      }
      EXPECT_EQ(control->geometry(), expected)
          << control->objectName().toStdString() << " at " << step.available;
    }
  }
}

// Where the template box is not enough (1366x768 at 150 %: 910 logical pixels across), every
// control is drawn at the scale that fits, its font too, and a screen large enough again gives
// back the layout's own places and font.
TEST_F(Form1Test, DrawsTheWholeWindowSmallerWhereTheTemplateBoxIsNotEnough) {
  std::vector<std::pair<QWidget*, QRect>> laid_out;
  for (QWidget* child : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    laid_out.emplace_back(child, child->geometry());
  }
  const QFont full_font = window_.font();
  const int frame_width = FrameWidth(window_);
  const int frame_height = FrameHeight(window_);

  window_.FitInto(QRect(0, 0, 910, 1000));
  const double scale = static_cast<double>(910 - frame_width) / 990;
  EXPECT_EQ(window_.scale(), scale);
  EXPECT_EQ(window_.size(), QSize(910 - frame_width, Scaled(702, scale)));
  for (const auto& [control, geometry] : laid_out) {
    const QRect scaled(
        QPoint(Scaled(geometry.left(), scale), Scaled(geometry.top(), scale)),
        QPoint(Scaled(geometry.right() + 1, scale) - 1, Scaled(geometry.bottom() + 1, scale) - 1));
    EXPECT_EQ(control->geometry(), scaled) << control->objectName().toStdString();
    EXPECT_TRUE(window_.rect().contains(control->geometry()))
        << control->objectName().toStdString();
    EXPECT_TRUE(CaptionFits(*control, control->font()))
        << control->objectName().toStdString() << " in "
        << control->font().toString().toStdString();
  }
  EXPECT_LE(window_.font().pointSizeF(), full_font.pointSizeF() * scale + 1e-9);
  EXPECT_GE(window_.font().pointSizeF(), full_font.pointSizeF() * scale - 1.0);

  // Lower too: the box gives up height at the smaller scale as it does at full size.
  window_.FitInto(QRect(0, 0, 910, 512));
  EXPECT_EQ(window_.size(), QSize(910 - frame_width, 512 - frame_height));
  EXPECT_EQ(Child("cmdClose")->geometry().bottom() + 1,
            window_.height() - (Scaled(702, scale) - Scaled(664 + 25, scale)));
  EXPECT_EQ(Child("txtEvent")->geometry().top(), Scaled(64, scale));

  window_.FitInto(QRect(0, 0, 1920, 1080));
  EXPECT_EQ(window_.scale(), 1.0);
  EXPECT_EQ(window_.size(), QSize(990, 702));
  EXPECT_EQ(window_.font(), full_font);
  for (const auto& [control, geometry] : laid_out) {
    EXPECT_EQ(control->geometry(), geometry) << control->objectName().toStdString();
  }
}

// The window as shown on the screen of the run (--screen and QT_SCALE_FACTOR give it): inside
// the screen's area for windows, every control inside it with its caption whole, at the scale
// that fits and never above full size.
TEST_F(Form1Test, TheShownWindowFitsItsScreen) {
  const QRect available = window_.screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window_.frameGeometry()))
      << window_.frameGeometry().width() << "x" << window_.frameGeometry().height() << " on "
      << available.width() << "x" << available.height();
  // In the screen's own pixels too, of which a fractional scale has fewer than its logical
  // size times the scale (1366 at 150 % are 911 logical pixels, 1366.5 of them).
  const qreal ratio = window_.devicePixelRatioF();
  const QRect outer = window_.frameGeometry();
  EXPECT_LE(std::lround((outer.right() + 1) * ratio), std::floor((available.right() + 1) * ratio));
  EXPECT_LE(std::lround((outer.bottom() + 1) * ratio),
            std::floor((available.bottom() + 1) * ratio));
  const WindowFit fit =
      FitWindow(available.width(), available.height(), FrameWidth(window_), FrameHeight(window_));
  EXPECT_EQ(window_.scale(), fit.scale);
  EXPECT_EQ(window_.size(), QSize(fit.client_width, fit.client_height));
  for (QWidget* child : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    EXPECT_TRUE(window_.rect().contains(child->geometry())) << child->objectName().toStdString();
    EXPECT_TRUE(CaptionFits(*child, child->font()))
        << child->objectName().toStdString() << " in " << child->font().toString().toStdString();
  }
  EXPECT_LE(window_.font().pointSizeF(), 9.0 * fit.scale + 1e-9);
}

// One row of the layout table. The rectangle is relative to the window's client area, and for a
// text box the caption is its initial content.
struct ControlCase {
  const char* name;
  const char* kind;
  std::u16string caption;
  QRect pixels;
};

// Takes its parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test beside the one that Form1Test already has.
class Form1Controls : public Form1Test, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Form1Controls, HasItsKindCaptionAndPlace) {
  const ControlCase& c = GetParam();
  QWidget* widget = Child(c.name);
  ASSERT_NE(widget, nullptr);
  // inherits() accepts the named class and anything derived from it, so a control may be a
  // subclass with behaviour of its own.
  EXPECT_TRUE(widget->inherits(c.kind)) << widget->metaObject()->className();
  QString caption;
  // The four classes do not derive from one another, so at most one cast succeeds. QAbstractButton
  // covers both the push buttons and the option buttons.
  if (auto* label = qobject_cast<QLabel*>(widget)) caption = label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) caption = edit->text();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) caption = edit->toPlainText();
  EXPECT_EQ(caption.toStdU16String(), c.caption);
  EXPECT_EQ(widget->geometry(), c.pixels);
  // Measured in the control's own font and not the window's, since the start-number box has a
  // different one.
  EXPECT_TRUE(CaptionFits(*widget, widget->font()))
      << "the caption does not fit in " << widget->font().toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Layout, Form1Controls,
    ::testing::Values(
        ControlCase{"cmdLoad", "QPushButton", u"設定読込", {912, 16, 73, 25}},
        ControlCase{"cmdSave", "QPushButton", u"設定保存", {832, 16, 73, 25}},
        ControlCase{"cmdClose", "QPushButton", u"閉じる", {920, 664, 57, 25}},
        ControlCase{"optTab", "QRadioButton", u"タブ区切り", {864, 584, 105, 25}},
        ControlCase{"optKanma", "QRadioButton", u"カンマ区切り", {864, 568, 97, 17}},
        ControlCase{"cmdWrite", "QPushButton", u"大量条件イベント作成開始！", {16, 664, 193, 25}},
        ControlCase{"txtStartNo", "QLineEdit", u"9000", {48, 39, 33, 18}},
        ControlCase{"cmdBrowse", "QPushButton", u"CSVファイル指定", {736, 584, 113, 25}},
        ControlCase{"txtEvent", "QPlainTextEdit", u"", {24, 64, 929, 465}},
        ControlCase{"Label1_5", "QLabel", kLabel5, {216, 672, 697, 17}},
        ControlCase{"Label3_1", "QLabel", u"｝", {48, 536, 25, 17}},
        ControlCase{"lblFilePath", "QLabel", u"", {16, 616, 961, 25}},
        ControlCase{"Label1_3",
                    "QLabel",
                    u"①↓条件イベントの開始番号を入力して下さい（最大9999）",
                    {48, 16, 337, 17}},
        ControlCase{"Label3_0", "QLabel", u"｛", {88, 40, 25, 17}},
        ControlCase{"Label2", "QLabel", u"CE_", {24, 40, 25, 17}},
        ControlCase{"Label1_2",
                    "QLabel",
                    u"④置き換える文字の一覧をデータにしたファイル（CSVファイル）を指定してください"
                    u"。CSVファイルには③で指定した分の項目数が必要です。",
                    {24, 592, 785, 17}},
        ControlCase{"Label1_1",
                    "QLabel",
                    u"②↓ここに条件イベントを一つだけ貼り付けてください。最初の「　CE_xxxx　{"
                    u"　」と最後の「　}　」は入れないでください。",
                    {232, 40, 585, 17}},
        ControlCase{"Label1_0",
                    "QLabel",
                    u"③置換えしたいところを #1#  #2# "
                    u"のように変更してください（最大#99#)"
                    u"。　番号は飛ばさないようにしてください。　同じ番号を複数使うこともできます。",
                    {24, 560, 801, 17}}),
    test_support::CaseName());

TEST_F(Form1Test, FontIsTheProportionalJapaneseFaceInEveryLocale) {
  const QFont font = window_.font();
  // A fixed-pitch fallback gives every half-width letter the same advance, and "CE_", "9000"
  // and the captions' Latin letters come out narrow and spaced.
  const QFontMetricsF metrics(font);
  EXPECT_LT(metrics.horizontalAdvance(QStringLiteral("iiii")),
            metrics.horizontalAdvance(QStringLiteral("WWWW")))
      << QFontInfo(font).family().toStdString();
  // fontconfig names a family in the user's language ("IPA Pゴシック" under ja_JP): compare what
  // the database resolves, not a name in one language.
  if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
    EXPECT_EQ(QFontInfo(font).family(), QFontInfo(QFont(QStringLiteral("IPAPGothic"))).family());
  }
}

TEST(ApplicationFont, MessageBoxesAndDialogsGetTheProportionalFamilyToo) {
  // The application's font is shared by the whole process. It is put back before the checks, and
  // what they need is copied out of the box first, because restoring the font can change the box
  // as well.
  const QFont before = QApplication::font();
  UseJapaneseUiFamily();
  // A message box is a window of its own: it takes the application's font, not the window's.
  QMessageBox box;
  const QFontMetricsF metrics(box.font());
  const qreal narrow = metrics.horizontalAdvance(QStringLiteral("iiii"));
  const qreal wide = metrics.horizontalAdvance(QStringLiteral("WWWW"));
  const QString family = QFontInfo(box.font()).family();
  const qreal size = box.font().pointSizeF();
  QApplication::setFont(before);
  EXPECT_LT(narrow, wide) << family.toStdString();
  // Only the family is replaced; the size the desktop chose has to survive.
  EXPECT_EQ(size, before.pointSizeF());
}

TEST_F(Form1Test, FontIsTheLargestAtWhichEveryCaptionFits) {
  const QFont font = window_.font();
  QFont larger = font;
  // If the chosen size is really the largest, a quarter of a point more must push at least one
  // caption out of its control.
  larger.setPointSizeF(font.pointSizeF() + 0.25);
  bool all_fit_larger = true;
  for (const QWidget* child : window_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child == StartNo()) continue;
    EXPECT_TRUE(CaptionFits(*child, font)) << child->objectName().toStdString();
    all_fit_larger = all_fit_larger && CaptionFits(*child, larger);
  }
  // Below 9 points some caption must be what holds the size down. From 9 points up the check is
  // left out, as every caption may fit there with room to spare.
  if (font.pointSizeF() < 9.0) {
    EXPECT_FALSE(all_fit_larger) << font.toString().toStdString();
  }
  // The narrow start-number box has a font of its own, no larger, in which any number fits.
  EXPECT_LE(StartNo()->font().pointSizeF(), font.pointSizeF());
  // Full-length numbers in several digits, because a proportional face may give its digits
  // different widths.
  for (const char16_t* number : {u"0000", u"8888", u"9999", u"4444"}) {
    window_.SetStartNumberText(number);
    EXPECT_TRUE(CaptionFits(*StartNo(), StartNo()->font()));
  }
}

TEST_F(Form1Test, TabOrderFollowsTheLayout) {
  std::vector<std::string> order;
  QWidget* widget = StartNo();
  // The focus chain is a ring through the widgets of the window, labels included, so the walk ends
  // when it is back at the start-number box. Starting there also fixes the first entry of the
  // expected list.
  do {
    // A bit test, not a comparison: StrongFocus contains the TabFocus bit and counts, while
    // ClickFocus and NoFocus do not.
    if (widget->focusPolicy() & Qt::TabFocus) order.push_back(widget->objectName().toStdString());
    widget = widget->nextInFocusChain();
  } while (widget != StartNo());
  EXPECT_THAT(order, ElementsAre("txtStartNo", "txtEvent", "cmdBrowse", "optKanma", "optTab",
                                 "cmdWrite", "cmdClose", "cmdSave", "cmdLoad"));
  for (const char* label : {"Label1_0", "Label1_1", "Label1_2", "Label1_3", "Label1_5", "Label2",
                            "Label3_0", "Label3_1", "lblFilePath"}) {
    EXPECT_EQ(Child(label)->focusPolicy(), Qt::NoFocus) << label;
  }
}

TEST_F(Form1Test, ButtonsAreDrawnOverTheLabelsTheyCover) {
  // ④ runs under cmdBrowse.
  const QPoint inside_both = Child("cmdBrowse")->geometry().center();
  // Makes sure that the point can tell the two apart. The button's centre is (792, 596), and the
  // label covers x 24 to 808 and y 592 to 608, so both lie under it; childAt then returns the one
  // on top.
  ASSERT_TRUE(Child("Label1_2")->geometry().contains(inside_both));
  EXPECT_EQ(window_.childAt(inside_both), Child("cmdBrowse"));
}

TEST_F(Form1Test, StartsWithItsInitialValuesAndTheStartNumberSelected) {
  EXPECT_EQ(window_.StartNumberText(), u"9000");
  EXPECT_EQ(window_.TemplateText(), u"");
  EXPECT_EQ(window_.CsvPath(), u"");
  EXPECT_TRUE(window_.CommaSelected());
  EXPECT_FALSE(window_.TabSelected());
  // Needs the active window the fixture waited for: QApplication::focusWidget() is null while none
  // of the program's windows is active.
  EXPECT_EQ(QApplication::focusWidget(), StartNo());
  EXPECT_EQ(StartNo()->selectedText(), QStringLiteral("9000"));
}

TEST_F(Form1Test, StartNumberIsSelectedWheneverItGetsTheFocus) {
  // The box has the focus from the start and must lose it first: setFocus on the control that
  // already holds it sends no focus event, so nothing would be selected.
  Focus(Template());
  window_.SetStartNumberText(u"12");
  Focus(StartNo());
  EXPECT_EQ(StartNo()->selectedText(), QStringLiteral("12"));
  // The focus leaves again, so that the click below has to bring it back.
  Focus(Template());
  // A click that brings the focus selects too, instead of placing the cursor.
  QTest::mouseClick(StartNo(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(QApplication::focusWidget(), StartNo());
  EXPECT_EQ(StartNo()->selectedText(), QStringLiteral("12"));
}

TEST_F(Form1Test, StartNumberKeepsAtMostFourCharacters) {
  // The limit holds for both ways in: a text set by the program is cut to its first four
  // characters, and a fifth typed one is dropped. It limits the length alone, not the value; a
  // text such as "-1" gets into the box and is refused only when the events are written.
  window_.SetStartNumberText(u"123456");
  EXPECT_EQ(window_.StartNumberText(), u"1234");
  window_.SetStartNumberText(u"");
  Focus(StartNo());
  QTest::keyClicks(StartNo(), QStringLiteral("98765"));
  EXPECT_EQ(window_.StartNumberText(), u"9876");
}

struct SelectAllCase {
  const char* name;
  const char* focus;
  Qt::KeyboardModifiers modifiers;
  // True if the key must select the whole template, whichever control has the focus; false if the
  // template must be left without a selection.
  bool selects_template;
};

class Form1SelectAll : public Form1Test, public ::testing::WithParamInterface<SelectAllCase> {};

// The key goes to the focused control, but the result is looked for in the template box. So the
// shortcut has to work from the other controls too, without moving the focus there.
TEST_P(Form1SelectAll, OnlyCtrlASelectsTheWholeTemplate) {
  const SelectAllCase& c = GetParam();
  window_.SetTemplateText(u"A=#1#\r\nB=#2#");
  QWidget* focus = Child(c.focus);
  Focus(focus);
  Type(Qt::Key_A, c.modifiers);
  EXPECT_EQ(QApplication::focusWidget(), focus) << "the focus moved";
  const QTextCursor cursor = Template()->textCursor();
  if (c.selects_template) {
    EXPECT_EQ(cursor.selectionStart(), 0);
    // characterCount() includes the paragraph separator that ends every document, and a line break
    // inside counts as one character. The two lines here give 5 + 1 + 5 + 1 = 12, so a full
    // selection ends at 11.
    EXPECT_EQ(cursor.selectionEnd(), Template()->document()->characterCount() - 1);
    // Selecting is not editing: the text still comes back exactly as it was set.
    EXPECT_EQ(window_.TemplateText(), u"A=#1#\r\nB=#2#");
  } else {
    // The text is not compared here, because a plain A in the template box types a letter into it.
    EXPECT_FALSE(cursor.hasSelection());
  }
}

// The start-number cases matter most for Ctrl+A: QLineEdit has a select-all of its own on that
// key, which would select the number and leave the template alone.
INSTANTIATE_TEST_SUITE_P(
    Keys, Form1SelectAll,
    ::testing::Values(SelectAllCase{"CtrlAInStartNumber", "txtStartNo", Qt::ControlModifier, true},
                      SelectAllCase{"CtrlAInTemplate", "txtEvent", Qt::ControlModifier, true},
                      SelectAllCase{"CtrlAOnAButton", "cmdWrite", Qt::ControlModifier, true},
                      SelectAllCase{"CtrlShiftAInStartNumber", "txtStartNo",
                                    Qt::ControlModifier | Qt::ShiftModifier, false},
                      SelectAllCase{"CtrlShiftAInTemplate", "txtEvent",
                                    Qt::ControlModifier | Qt::ShiftModifier, false},
                      SelectAllCase{"AltAInStartNumber", "txtStartNo", Qt::AltModifier, false},
                      SelectAllCase{"AltAInTemplate", "txtEvent", Qt::AltModifier, false},
                      SelectAllCase{"AInStartNumber", "txtStartNo", Qt::NoModifier, false},
                      SelectAllCase{"AInTemplate", "txtEvent", Qt::NoModifier, false}),
    test_support::CaseName());

TEST_F(Form1Test, SelectionMadeElsewhereShowsWhenTheTemplateGetsTheFocus) {
  window_.SetTemplateText(u"abc");
  // The start-number box still has the focus here, so the selection is made from another control.
  Type(Qt::Key_A, Qt::ControlModifier);
  // The highlight colour of the Inactive group equals the paper colour, so a selection is there
  // but cannot be seen. This copy of the palette serves for the checks after the focus change too:
  // the Active group has to differ from the paper.
  const QPalette colours = Template()->palette();
  // Not drawn while another control has the focus...
  EXPECT_EQ(colours.color(QPalette::Inactive, QPalette::Highlight),
            colours.color(QPalette::Inactive, QPalette::Base));
  // ...and still there, so drawn, when the template box gets it.
  Focus(Template());
  EXPECT_TRUE(Template()->textCursor().hasSelection());
  EXPECT_NE(colours.color(QPalette::Active, QPalette::Highlight),
            colours.color(QPalette::Active, QPalette::Base));
}

TEST_F(Form1Test, TemplateBoxTakesLinesAndPassesTabOn) {
  EXPECT_EQ(Template()->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(Template()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(Template()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  Focus(Template());
  QTest::keyClicks(Template(), QStringLiteral("A=#1#"));
  // The box holds a single line break for this key, and TemplateText() gives it back as CR LF.
  Type(Qt::Key_Return);
  QTest::keyClicks(Template(), QStringLiteral("B"));
  EXPECT_EQ(window_.TemplateText(), u"A=#1#\r\nB");
  // Tab must move on to the next control in the tab order. The unchanged text afterwards shows
  // that no tab character was typed.
  Type(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Child("cmdBrowse"));
  EXPECT_EQ(window_.TemplateText(), u"A=#1#\r\nB");
}

TEST_F(Form1Test, TemplateSetByTheProgramComesBackExactly) {
  // Holds a lone CR, a lone LF, CR LF, a tab and a no-break space. Qt's toPlainText() returns
  // every line end as LF and a no-break space as an ordinary one, so that call alone could not
  // give this text back.
  const std::u16string text = u"a\rb\nc\r\n\td\u00a0e\r\n";
  window_.SetTemplateText(text);
  EXPECT_EQ(window_.TemplateText(), text);
  // Once the user edits it, the box's own lines count, each ended by CR LF.
  Focus(Template());
  // The letter must follow the last line end, so that it makes a line of its own.
  Template()->moveCursor(QTextCursor::End);
  QTest::keyClicks(Template(), QStringLiteral("f"));
  // After one typed letter the lone CR and the lone LF have both become CR LF. The no-break space
  // must still not turn into an ordinary space.
  EXPECT_EQ(window_.TemplateText(), u"a\r\nb\r\nc\r\n\td\u00a0e\r\nf");
}

TEST_F(Form1Test, OptionButtonsAreOneGroupThatCanBeCleared) {
  QTest::mouseClick(Child("optTab"), Qt::LeftButton);
  EXPECT_TRUE(window_.TabSelected());
  EXPECT_FALSE(window_.CommaSelected());
  // Selecting one by program clears the other, just as a click does.
  window_.SetCommaSelected(true);
  EXPECT_TRUE(window_.CommaSelected());
  EXPECT_FALSE(window_.TabSelected());
  // Clearing one leaves the other as it is.
  window_.SetTabSelected(false);
  EXPECT_TRUE(window_.CommaSelected());
  // Qt refuses to uncheck the checked button of an exclusive group, so a bare setChecked(false)
  // would have no effect here. The window has to reach the state with neither selected, which the
  // clicks never produce.
  window_.SetCommaSelected(false);
  EXPECT_FALSE(window_.CommaSelected());
  EXPECT_FALSE(window_.TabSelected());
  // And the group still works afterwards.
  QTest::mouseClick(Child("optKanma"), Qt::LeftButton);
  // Two clicks, because the first only shows that a button can be selected again; the second shows
  // that the buttons exclude each other once more.
  QTest::mouseClick(Child("optTab"), Qt::LeftButton);
  EXPECT_TRUE(window_.TabSelected());
  EXPECT_FALSE(window_.CommaSelected());
}

struct KeyCase {
  const char* name;
  const char* focus;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  // What the pressed command shows first (a dialog's title or a message), or empty for none.
  std::u16string shown;
};

class Form1Keys : public Form1Test, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Form1Keys, EnterAndSpacePressOnlyTheFocusedButton) {
  const KeyCase& c = GetParam();
  Focus(Child(c.focus));
  // Through the window system, so that the key takes the route a typed key takes.
  QTest::keyClick(window_.windowHandle(), c.key, c.modifiers);
  // Dialog titles and messages go into one list, so a key that pressed a second button, or the
  // same one twice, adds an entry and fails the test.
  std::vector<std::u16string> shown;
  for (const FileDialogRequest& request : dialogs_.requests) shown.push_back(request.title);
  for (const ShownMessage& message : messages_.shown) shown.push_back(message.text);
  if (c.shown.empty()) {
    EXPECT_THAT(shown, IsEmpty());
  } else {
    EXPECT_THAT(shown, ElementsAre(c.shown));
  }
  // Holds for the close button as well, because the question it asks is answered with No.
  EXPECT_TRUE(window_.isVisible());
  // No button is the window's default, so a key in a text box reaches none.
  for (QPushButton* button : window_.findChildren<QPushButton*>()) {
    EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
  }
}

// The template is empty in all of these cases, so the write command shows itself by the warning
// that asks for one. Ctrl+Return stands for the modified keys, which must press nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, Form1Keys,
    ::testing::Values(
        KeyCase{
            "ReturnOnBrowse", "cmdBrowse", Qt::Key_Return, {}, u"csvファイルを選択してください。"},
        KeyCase{"KeypadEnterOnBrowse", "cmdBrowse", Qt::Key_Enter, Qt::KeypadModifier,
                u"csvファイルを選択してください。"},
        KeyCase{
            "SpaceOnBrowse", "cmdBrowse", Qt::Key_Space, {}, u"csvファイルを選択してください。"},
        KeyCase{"ReturnOnWrite", "cmdWrite", Qt::Key_Return, {}, u"条件イベントを入力してください"},
        KeyCase{
            "ReturnOnSave", "cmdSave", Qt::Key_Return, {}, u"保存するファイルを指定してください。"},
        KeyCase{"ReturnOnLoad", "cmdLoad", Qt::Key_Return, {}, u"設定ファイルを選択してください。"},
        KeyCase{"ReturnOnClose",
                "cmdClose",
                Qt::Key_Return,
                {},
                u"「もぐらっぱ」を終了してもよろしいですか？"},
        KeyCase{"ReturnInStartNumber", "txtStartNo", Qt::Key_Return, {}, u""},
        KeyCase{"KeypadEnterInStartNumber", "txtStartNo", Qt::Key_Enter, Qt::KeypadModifier, u""},
        KeyCase{"ReturnInTemplate", "txtEvent", Qt::Key_Return, {}, u""},
        KeyCase{"ReturnOnOption", "optKanma", Qt::Key_Return, {}, u""},
        KeyCase{"EscapeOnBrowse", "cmdBrowse", Qt::Key_Escape, {}, u""},
        KeyCase{"EscapeInStartNumber", "txtStartNo", Qt::Key_Escape, {}, u""},
        KeyCase{"CtrlReturnOnBrowse", "cmdBrowse", Qt::Key_Return, Qt::ControlModifier, u""}),
    test_support::CaseName());

TEST_F(Form1Test, PathLabelCannotBeEdited) {
  auto* label = Child<QLabel>("lblFilePath");
  EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
  EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(label->frameShape(), QFrame::Panel);
}

TEST_F(Form1Test, BrowseSetsThePathOrKeepsItOnCancel) {
  struct Step {
    std::optional<std::u16string> answer;
    std::u16string path_after;
    std::u16string offered;
  };
  const Step steps[] = {
      {std::nullopt, u"", u""},                          // cancel with an empty path
      {u"/data/一.csv", u"/data/一.csv", u""},           // choose
      {std::nullopt, u"/data/一.csv", u"/data/一.csv"},  // cancel keeps the path
      {u"/data/二.csv", u"/data/二.csv", u"/data/一.csv"},
  };
  for (const Step& step : steps) dialogs_.answers.push_back(step.answer);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    QTest::mouseClick(Child("cmdBrowse"), Qt::LeftButton);
    EXPECT_EQ(window_.CsvPath(), steps[i].path_after) << "step " << i;
    ASSERT_EQ(dialogs_.requests.size(), i + 1);
    const FileDialogRequest& request = dialogs_.requests[i];
    EXPECT_EQ(request.kind, FileDialogKind::kOpen);
    EXPECT_EQ(request.title, u"csvファイルを選択してください。");
    EXPECT_EQ(request.filter, u"すべてのファイル(*.*)|*.*");
    EXPECT_EQ(request.flags, kFileMustExist | kPathMustExist);
    EXPECT_EQ(request.initial_name, steps[i].offered) << "step " << i;
  }
  EXPECT_THAT(messages_.shown, IsEmpty());
}

// give is a plain function pointer, so the lambdas in the table can capture nothing; the window,
// the dialogs and the path reach them as arguments.
struct LastPathCase {
  const char* name;
  // Makes csv, in the test's folder, the last path the window was given.
  void (*give)(Form1& window, test_support::FakeFileDialogs& dialogs,
               const std::filesystem::path& csv);
};

class Form1SaveOffer : public Form1Test, public ::testing::WithParamInterface<LastPathCase> {};

// Accepting the offered name writes the settings beside the CSV, never into whatever folder the
// dialog or the program happens to be in.
TEST_P(Form1SaveOffer, IsTheSettingsNameBesideTheLastPathWithItsFullFolder) {
  // A space and Japanese characters in both the folder and the file name, so that the path has to
  // survive unharmed all the way into the offered name.
  const std::filesystem::path folder = dir_ / u"名簿 フォルダー";
  std::filesystem::create_directory(folder);
  const std::filesystem::path csv = folder / u"名簿 一覧.csv";
  WriteBytes(csv, "a\r\n");
  // The current folder belongs to the whole process. It is put back right after the click and
  // before the first ASSERT, which could otherwise return and leave the later tests in a folder
  // that is about to be removed.
  const std::filesystem::path old_current = std::filesystem::current_path();
  // The path is given while the CSV's folder is current, so that the case with the bare file name
  // can be resolved at all.
  std::filesystem::current_path(folder);
  GetParam().give(window_, dialogs_, csv);
  // Moved away before saving: a bare name that was kept as it came and resolved only now would
  // lead to this folder instead of the CSV's.
  std::filesystem::current_path(dir_.path());
  // Choosing in the dialog has left a request of its own; without this, entry 0 would be that one
  // and not the save dialog's.
  dialogs_.requests.clear();
  // The save is cancelled, since only the offered name matters here.
  dialogs_.answers = {std::nullopt};
  QTest::mouseClick(Child("cmdSave"), Qt::LeftButton);
  std::filesystem::current_path(old_current);

  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_EQ(dialogs_.requests[0].kind, FileDialogKind::kSave);
  EXPECT_EQ(dialogs_.requests[0].initial_name, test_support::PathText(folder / u"名簿 一覧.mgp"));
  // The window keeps the full path even when it was given the name alone.
  EXPECT_EQ(window_.CsvPath(), test_support::PathText(csv));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Form1SaveOffer,
    ::testing::Values(LastPathCase{"ChosenInTheDialog",
                                   [](Form1& window, test_support::FakeFileDialogs& dialogs,
                                      const std::filesystem::path& csv) {
                                     dialogs.answers = {test_support::PathText(csv)};
                                     QTest::mouseClick(
                                         window.findChild<QWidget*>(QStringLiteral("cmdBrowse")),
                                         Qt::LeftButton);
                                   }},
                      // A drop and the command line both hand the window a full path.
                      LastPathCase{"DroppedOrGiven",
                                   [](Form1& window, test_support::FakeFileDialogs&,
                                      const std::filesystem::path& csv) {
                                     window.OpenFile(test_support::PathText(csv));
                                   }},
                      // Typed on a command line in the CSV's folder: the name alone.
                      LastPathCase{"GivenByANameInTheCurrentFolder",
                                   [](Form1& window, test_support::FakeFileDialogs&,
                                      const std::filesystem::path& csv) {
                                     window.OpenFile(test_support::PathText(csv.filename()));
                                   }}),
    test_support::CaseName());

// by_button picks cmdClose over the close box; answer_yes is the reply to the question.
struct QuitCase {
  const char* name;
  bool by_button;
  bool answer_yes;
};

class Form1Quit : public Form1Test, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(Form1Quit, AsksFirstAndStaysOnNo) {
  const QuitCase& c = GetParam();
  // Values other than the initial ones, so that a reset on the way out would be noticed.
  window_.SetTemplateText(u"#1#");
  window_.SetTabSelected(true);
  messages_.answer_yes = c.answer_yes;
  if (c.by_button) {
    QTest::mouseClick(Child("cmdClose"), Qt::LeftButton);
  } else {
    window_.windowHandle()->close();  // what the close box does
  }
  // Exactly one question for either way of closing: the button must not ask and then have the
  // close event ask again.
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{MessageKind::kQuestion,
                                       u"「もぐらっぱ」を終了してもよろしいですか？"}));
  EXPECT_EQ(window_.isVisible(), !c.answer_yes);
  // A closed window is only hidden, so its values can still be read after a Yes, and they must be
  // unchanged then too.
  EXPECT_EQ(window_.TemplateText(), u"#1#");
  EXPECT_TRUE(window_.TabSelected());
  EXPECT_EQ(window_.StartNumberText(), u"9000");
}

INSTANTIATE_TEST_SUITE_P(Closes, Form1Quit,
                         ::testing::Values(QuitCase{"CloseBoxNo", false, false},
                                           QuitCase{"CloseBoxYes", false, true},
                                           QuitCase{"ButtonNo", true, false},
                                           QuitCase{"ButtonYes", true, true}),
                         test_support::CaseName());

// The whole way from the controls to the file: the start number 12 is padded to CE_0012, and the
// tab splits the single row into a for #1# and b for #2#. One row makes one event.
TEST_F(Form1Test, WriteRunsTheGenerationWithTheWindowsValues) {
  WriteBytes(dir_ / "data.csv", "a\tb\r\n");
  window_.SetStartNumberText(u"12");
  window_.SetTemplateText(u"X=#1#\r\nY=#2#");
  window_.SetCsvPath(std::u16string(dir_.path().native().begin(), dir_.path().native().end()) +
                     u"/data.csv");
  // With the comma still selected the row would be a single field, and #2# would have nothing to
  // take.
  QTest::mouseClick(Child("optTab"), Qt::LeftButton);
  QTest::mouseClick(Child("cmdWrite"), Qt::LeftButton);
  EXPECT_THAT(messages_.shown, IsEmpty());
  EXPECT_EQ(ReadBytes(dir_ / "tmp.txt"), "\r\nCE_0012 { \r\nX=a\r\nY=b\r\n}\r\n\r\n\r\n");
  EXPECT_THAT(viewer_.opened, ElementsAre(dir_ / "tmp.txt"));
}

// Notepad reads code page 932; a Linux desktop's editors read UTF-8.
TEST_F(Form1Test, WriteWritesTheEventsInTheEncodingTheSystemsEditorReads) {
  WriteBytes(dir_ / "data.csv", "\x93\x8c\x8b\x9e\r\n");
  // The name before the equals sign comes from the template and the value after it from the CSV,
  // so the output shows the encoding of both sources. On Windows the CSV's four bytes come out as
  // they went in; elsewhere they are converted.
  window_.SetTemplateText(u"名前=#1#");
  window_.SetCsvPath(test_support::PathText(dir_ / "data.csv"));
  QTest::mouseClick(Child("cmdWrite"), Qt::LeftButton);
  EXPECT_THAT(messages_.shown, IsEmpty());
#ifdef _WIN32
  EXPECT_EQ(ReadBytes(dir_ / "tmp.txt"),
            "\r\nCE_9000 { \r\n\x96\xbc\x91\x4f=\x93\x8c\x8b\x9e\r\n}\r\n\r\n\r\n");
#else
  EXPECT_EQ(ReadBytes(dir_ / "tmp.txt"),
            "\r\nCE_9000 { \r\n\xE5\x90\x8D\xE5\x89\x8D=\xE6\x9D\xB1\xE4\xBA\xAC\r\n}\r\n\r\n\r\n");
#endif
}

// What the window's user sees: the question before a settings file loses a character of the
// CSV path, and the notice after the events lost some.
TEST_F(Form1Test, SaveAsksBeforeThePathLosesACharacter) {
  window_.SetCsvPath(u"/job/Café/data.csv");
  // The dialog does return a file name, so the missing file below is the effect of the answer No
  // and not of a cancelled dialog.
  dialogs_.answers.push_back(test_support::PathText(dir_ / "job.mgp"));
  QTest::mouseClick(Child("cmdSave"), Qt::LeftButton);
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{
                  MessageKind::kQuestion,
                  u"次の文字は設定ファイルに保存できず「?」になります：é。保存しますか？"}));
  // いいえ, the default: nothing is written.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "job.mgp"));
}

TEST_F(Form1Test, WriteNamesTheCharactersWrittenAsQuestionMarks) {
  // The file starts with the UTF-8 byte order mark, unlike the CSV of the encoding test above.
  WriteBytes(dir_ / "data.csv", "\xEF\xBB\xBF\xE6\xA3\xAE\xE9\xB7\x97\xE5\xA4\x96\r\n");
  window_.SetTemplateText(u"#1#");
  window_.SetCsvPath(test_support::PathText(dir_ / "data.csv"));
  QTest::mouseClick(Child("cmdWrite"), Qt::LeftButton);
  // Expected on every platform, so also where tmp.txt is written as UTF-8. The notice gives the
  // number of characters replaced, and the row and the character of the first one.
  EXPECT_THAT(messages_.shown, ElementsAre(ShownMessage{
                                   MessageKind::kNotice,
                                   u"「?」にした文字が 1 個あります（最初は 1 行目の「鷗」）。"}));
  // Replaced characters do not stop the run: the file is still written and opened.
  EXPECT_THAT(viewer_.opened, ElementsAre(dir_ / "tmp.txt"));
}

// The first click finds an empty template, the second a template but a number below 0. No CSV path
// is set at any time, yet each click adds just one warning, so a run ends at the first value it
// refuses.
TEST_F(Form1Test, WriteShowsTheRunsWarnings) {
  QTest::mouseClick(Child("cmdWrite"), Qt::LeftButton);
  window_.SetTemplateText(u"#1#");
  window_.SetStartNumberText(u"-1");
  QTest::mouseClick(Child("cmdWrite"), Qt::LeftButton);
  EXPECT_THAT(messages_.shown,
              ElementsAre(ShownMessage{MessageKind::kWarning, u"条件イベントを入力してください"},
                          ShownMessage{MessageKind::kWarning,
                                       u"開始番号を0から9999の間に設定してください"}));
}

}  // namespace
}  // namespace mogurappa
