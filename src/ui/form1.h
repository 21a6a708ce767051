// SPDX-License-Identifier: MIT

// The program's one window: the controls that hold the working state, their layout, and the
// handlers that bind the window's events to the commands.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.h"
#include "settings/file_chooser.h"
#include "settings/settings_commands.h"
#include "ui/controls.h"

namespace mogurappa {

struct WindowServices {
  MessageService& messages;
  FileDialogService& file_dialogs;
  ViewerService& viewer;
  OutputFolderService& output_folder;
};

class Form1 : public QWidget, public SettingsWindow {
 public:
  explicit Form1(WindowServices services);
  ~Form1() override;

  // The working state, as the commands read and set it.
  std::u16string StartNumberText() const override;
  void SetStartNumberText(std::u16string_view text) override;  // keeps the first 4 characters
  std::u16string TemplateText() const override;                // CR LF line breaks
  void SetTemplateText(std::u16string_view text) override;
  std::u16string CsvPath() const override;
  void SetCsvPath(std::u16string_view path) override;
  bool CommaSelected() const override;
  void SetCommaSelected(bool selected) override;
  bool TabSelected() const override;
  void SetTabSelected(bool selected) override;

  // A file handed to the window from outside (its command line, a drop): a settings file is
  // loaded as 設定読込 loads it, any other file becomes the CSV path.
  void OpenFile(std::u16string_view path);

  FileChooser& dlgMain() override { return dlgMain_; }
  MessageService& messages() override { return services_.messages; }

  // Makes the window no larger than available (a screen's area for windows, frame included):
  // first by taking height from the template box, the controls under it moving up with the
  // bottom edge; where that is not enough, by drawing the whole window smaller, its font too.
  // The window does this itself when it is shown and when it changes screens.
  void FitInto(const QRect& available);
  // The scale the window is drawn at: 1 but on a screen too small for it.
  double scale() const { return scale_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void CreateControls();
  void cmdWrite_Click();
  void cmdBrowse_Click();
  void cmdClose_Click();
  void Form_KeyDown(const QKeyEvent& event);
  void FitToScreen(bool place);

  WindowServices services_;
  FileChooser dlgMain_;

  QPushButton* cmdLoad_ = nullptr;
  QPushButton* cmdSave_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QRadioButton* optTab_ = nullptr;
  QRadioButton* optKanma_ = nullptr;
  QPushButton* cmdWrite_ = nullptr;
  StartNumberEdit* txtStartNo_ = nullptr;
  QPushButton* cmdBrowse_ = nullptr;
  TemplateEdit* txtEvent_ = nullptr;
  QLabel* lblFilePath_ = nullptr;
  // given_up: the height the template box gives up at the scale.
  void Arrange(double scale, int given_up);
  // The window's font and the start-number box's, for the boxes the captions have at the scale.
  void ChooseFonts();

  // Every control with the place the layout gives it at full size.
  std::vector<std::pair<QWidget*, QRect>> layout_;
  double scale_ = 1.0;
  bool following_screen_ = false;
};

}  // namespace mogurappa
