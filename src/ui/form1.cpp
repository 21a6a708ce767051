// SPDX-License-Identifier: MIT
#include "ui/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "generation/generation_run.h"
#include "platform/current_failure.h"
#include "ui/file_drop.h"
#include "ui/window_fit.h"
#include "ui/window_font.h"
#include "ui/window_frame.h"

namespace mogurappa {
namespace {

// The layout is drawn in twips; 15 twips are one logical pixel.
QRect Twips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

QString Q(std::u16string_view text) { return QString::fromStdU16String(std::u16string(text)); }

template <class Widget>
Widget* Place(Widget* widget, const char* name, const QRect& geometry) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char16_t* caption,
                  const QRect& geometry) {
  auto* label = Place(new QLabel(Q(caption), parent), name, geometry);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char16_t* caption,
                        const QRect& geometry) {
  return Place(new CommandButton(Q(caption), parent), name, geometry);
}

// Runs one command of the window so that no failure reaches Qt's event loop, where an exception
// leaving a handler is undefined: the failure ends the command and is shown under its heading.
// When not even that can be shown, the command just ends.
template <class Command>
void Guarded(MessageService& messages, MessageKind kind, const char16_t* heading,
             Command&& command) noexcept {
  try {
    command();
  } catch (...) {
    try {
      messages.ShowMessage(kind, std::u16string(heading) + u"\r\n" + DescribeCurrentFailure());
    } catch (...) {
    }
  }
}

// Notepad opens tmp.txt on Windows; elsewhere the desktop's text editor does.
// clang-format off
#ifdef _WIN32
constexpr char16_t kLabel5[] =
    u"←⑤このボタンを押すと④で指定したCSVファイルの行数分だけ条件イベントが作成され、メモ帳で表示されます。";
#else
constexpr char16_t kLabel5[] =
    u"←⑤このボタンを押すと④で指定したCSVファイルの行数分だけ条件イベントが作成され、テキストエディターで表示されます。";
#endif
// clang-format on

}  // namespace

Form1::Form1(WindowServices services)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      services_(services),
      dlgMain_(services.file_dialogs) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Q(u"カザネル　大量条件イベント作成ツール「もぐらっぱ」"));
  setFixedSize(990, kClientHeight);
  CreateControls();
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    layout_.emplace_back(child, child->geometry());
  }
  ChooseFonts();

  new FileDrop(*this, [this](const std::u16string& file) { OpenFile(file); });

  // Key preview: the window sees every key before the control with the focus does.
  qApp->installEventFilter(this);
  txtStartNo_->setFocus(Qt::OtherFocusReason);
}

Form1::~Form1() { qApp->removeEventFilter(this); }

void Form1::CreateControls() {
  // Labels first, so that a button drawn over a label covers it (④ runs under cmdBrowse).
  // The instruction labels keep their array names; by the number their captions start with:
  // ① Label1_3, ② Label1_1, ③ Label1_0, ④ Label1_2, ⑤ Label1_5. The captions stay on one line
  // each, as the window shows them.
  // clang-format off
  MakeLabel(this, "Label1_5", kLabel5, Twips(3240, 10080, 10455, 255));
  MakeLabel(this, "Label3_1", u"｝", Twips(720, 8040, 375, 255));
  lblFilePath_ = MakeLabel(this, "lblFilePath", u"", Twips(240, 9240, 14415, 375));
  lblFilePath_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lblFilePath_->setLineWidth(1);
  lblFilePath_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lblFilePath_->setTextInteractionFlags(Qt::NoTextInteraction);
  MakeLabel(this, "Label1_3", u"①↓条件イベントの開始番号を入力して下さい（最大9999）",
            Twips(720, 240, 5055, 255));
  MakeLabel(this, "Label3_0", u"｛", Twips(1320, 600, 375, 255));
  MakeLabel(this, "Label2", u"CE_", Twips(360, 600, 375, 255));
  MakeLabel(this, "Label1_2",
            u"④置き換える文字の一覧をデータにしたファイル（CSVファイル）を指定してください。CSVファイルには③で指定した分の項目数が必要です。",
            Twips(360, 8880, 11775, 255));
  MakeLabel(this, "Label1_1",
            u"②↓ここに条件イベントを一つだけ貼り付けてください。最初の「　CE_xxxx　{　」と最後の「　}　」は入れないでください。",
            Twips(3480, 600, 8775, 255));
  MakeLabel(this, "Label1_0",
            u"③置換えしたいところを #1#  #2# のように変更してください（最大#99#)。　番号は飛ばさないようにしてください。　同じ番号を複数使うこともできます。",
            Twips(360, 8400, 12015, 255));
  // clang-format on

  txtStartNo_ =
      Place(new StartNumberEdit(Q(u"9000"), this), "txtStartNo", Twips(720, 585, 495, 270));
  txtStartNo_->setMaxLength(4);
  // A Japanese input method in its usual mode types full-width digits; where it listens to hints,
  // it offers Latin input here.
  txtStartNo_->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhPreferNumbers);
  txtEvent_ = Place(new TemplateEdit(this), "txtEvent", Twips(360, 960, 13935, 6975));
  cmdBrowse_ = MakeButton(this, "cmdBrowse", u"CSVファイル指定", Twips(11040, 8760, 1695, 375));
  optKanma_ =
      Place(new QRadioButton(Q(u"カンマ区切り"), this), "optKanma", Twips(12960, 8520, 1455, 255));
  optTab_ =
      Place(new QRadioButton(Q(u"タブ区切り"), this), "optTab", Twips(12960, 8760, 1575, 375));
  optKanma_->setChecked(true);
  cmdWrite_ =
      MakeButton(this, "cmdWrite", u"大量条件イベント作成開始！", Twips(240, 9960, 2895, 375));
  cmdClose_ = MakeButton(this, "cmdClose", u"閉じる", Twips(13800, 9960, 855, 375));
  cmdSave_ = MakeButton(this, "cmdSave", u"設定保存", Twips(12480, 240, 1095, 375));
  cmdLoad_ = MakeButton(this, "cmdLoad", u"設定読込", Twips(13680, 240, 1095, 375));

  const QList<QWidget*> tab_order = {txtStartNo_, txtEvent_, cmdBrowse_, optKanma_, optTab_,
                                     cmdWrite_,   cmdClose_, cmdSave_,   cmdLoad_};
  for (qsizetype i = 0; i + 1 < tab_order.size(); ++i) {
    QWidget::setTabOrder(tab_order[i], tab_order[i + 1]);
  }

  connect(cmdWrite_, &QPushButton::clicked, this, [this] {
    Guarded(services_.messages, MessageKind::kNotice, kUnexpectedError,
            [this] { cmdWrite_Click(); });
  });
  connect(cmdBrowse_, &QPushButton::clicked, this, [this] {
    Guarded(services_.messages, MessageKind::kWarning, u"CSVファイルを指定できませんでした。",
            [this] { cmdBrowse_Click(); });
  });
  connect(cmdClose_, &QPushButton::clicked, this, [this] {
    Guarded(services_.messages, MessageKind::kNotice, kUnexpectedError,
            [this] { cmdClose_Click(); });
  });
  connect(cmdSave_, &QPushButton::clicked, this, [this] {
    Guarded(services_.messages, MessageKind::kWarning, u"設定ファイルを保存できませんでした。",
            [this] { SaveSettings(*this); });
  });
  connect(cmdLoad_, &QPushButton::clicked, this, [this] {
    Guarded(services_.messages, MessageKind::kWarning, u"設定ファイルを読み込めませんでした。",
            [this] { LoadSettings(*this); });
  });
}

std::u16string Form1::StartNumberText() const { return txtStartNo_->text().toStdU16String(); }
void Form1::SetStartNumberText(std::u16string_view text) { txtStartNo_->setText(Q(text)); }
std::u16string Form1::TemplateText() const { return txtEvent_->Text(); }
void Form1::SetTemplateText(std::u16string_view text) { txtEvent_->SetText(text); }
std::u16string Form1::CsvPath() const { return lblFilePath_->text().toStdU16String(); }
void Form1::SetCsvPath(std::u16string_view path) {
  lblFilePath_->setText(Q(path));
  // The box cuts a long path at its right edge.
  lblFilePath_->setToolTip(Q(path));
}
bool Form1::CommaSelected() const { return optKanma_->isChecked(); }
void Form1::SetCommaSelected(bool selected) { SetOptionSelected(*optKanma_, selected); }
bool Form1::TabSelected() const { return optTab_->isChecked(); }
void Form1::SetTabSelected(bool selected) { SetOptionSelected(*optTab_, selected); }

void Form1::cmdWrite_Click() {
  GenerationServices services{services_.messages, services_.viewer, services_.output_folder};
  RunGeneration({StartNumberText(), TemplateText(), CsvPath(), CommaSelected(), TabSelected()},
                services, {}, kPlatformOutputEncoding);
}

void Form1::cmdBrowse_Click() {
  dlgMain_.SetTitle(u"csvファイルを選択してください。");
  dlgMain_.SetFilter(u"すべてのファイル(*.*)|*.*");
  dlgMain_.AddFlags(kFileMustExist);
  dlgMain_.AddFlags(kPathMustExist);
  if (std::optional<std::u16string> chosen = dlgMain_.ShowOpen()) SetCsvPath(*chosen);
}

void Form1::cmdClose_Click() { close(); }

void Form1::OpenFile(std::u16string_view path) { OpenGivenFile(*this, path); }

void Form1::closeEvent(QCloseEvent* event) {
  // A question that cannot be shown counts as No: the window and its unsaved work stay.
  event->ignore();
  Guarded(services_.messages, MessageKind::kWarning, u"「もぐらっぱ」を終了できませんでした。",
          [&] {
            if (services_.messages.ShowMessage(MessageKind::kQuestion,
                                               u"「もぐらっぱ」を終了してもよろしいですか？")) {
              event->accept();
            }
          });
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    // Each key once: at the control with the focus, or at the window when none has it.
    const QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    if (widget == target && widget->window() == this) {
      Form_KeyDown(*static_cast<QKeyEvent*>(event));
    }
  }
  return false;  // the key goes on to the control as usual
}

void Form1::ChooseFonts() {
  QList<const QWidget*> captioned;
  for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    captioned << child;
  }
  setFont(ChooseWindowFont(captioned, scale_));
  txtStartNo_->setFont(ChooseNumberBoxFont(*txtStartNo_, font(), scale_));
}

void Form1::Arrange(double scale, int given_up) {
  int template_bottom = 0;
  for (const auto& [control, laid_out] : layout_) {
    if (control == txtEvent_) template_bottom = laid_out.bottom();
  }
  for (const auto& [control, laid_out] : layout_) {
    const int left = Scaled(laid_out.left(), scale);
    const int top = Scaled(laid_out.top(), scale);
    QRect placed(left, top, Scaled(laid_out.left() + laid_out.width(), scale) - left,
                 Scaled(laid_out.top() + laid_out.height(), scale) - top);
    if (control == txtEvent_) {
      placed.setHeight(placed.height() - given_up);
    } else if (laid_out.top() > template_bottom) {
      placed.translate(0, -given_up);
    }
    control->setGeometry(placed);
  }
}

void Form1::FitInto(const QRect& available) {
  const WindowFit fit =
      FitWindow(available.width(), available.height(), FrameWidth(*this), FrameHeight(*this));
  const bool rescaled = fit.scale != scale_;
  scale_ = fit.scale;
  Arrange(fit.scale, Scaled(kClientHeight, fit.scale) - fit.client_height);
  setFixedSize(fit.client_width, fit.client_height);
  // The captions are measured again in the boxes they now have.
  if (rescaled) ChooseFonts();
}

void Form1::FitToScreen(bool place) {
  const QScreen* shown_on = screen();
  if (shown_on == nullptr) return;
  const QRect available = shown_on->availableGeometry();
  FitInto(available);
  // Where the system placed it, the bottom or the right edge may still be off the screen.
  if (!place) return;
  const int outer_height = height() + FrameHeight(*this);
  const int outer_width = frameGeometry().width();
  QPoint to = pos();
  if (frameGeometry().top() + outer_height > available.bottom() + 1) {
    to.setY(std::max(available.top(), available.bottom() + 1 - outer_height));
  }
  if (frameGeometry().left() + outer_width > available.right() + 1) {
    to.setX(std::max(available.left(), available.right() + 1 - outer_width));
  }
  if (to != pos()) move(to);
}

void Form1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Before the window appears: the system has made it and knows its frame by now, on Windows.
  FitToScreen(true);
  if (!following_screen_ && windowHandle() != nullptr) {
    following_screen_ = true;
    connect(windowHandle(), &QWindow::screenChanged, this, [this] { FitToScreen(false); });
  }
}

bool Form1::event(QEvent* event) {
  // An X window manager adds its frame only once the window is up, and moves the window then.
  // The size follows; the place is the user's from then on.
  if (event->type() == QEvent::Move && isVisible()) FitToScreen(false);
  return QWidget::event(event);
}

void Form1::Form_KeyDown(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (event.key() == Qt::Key_A && modifiers == Qt::ControlModifier) txtEvent_->SelectAllText();
}

}  // namespace mogurappa
