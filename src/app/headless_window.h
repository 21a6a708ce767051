// The window's working state without a window: the values a settings file sets, with the
// window's initial values and the rules of its controls (a start number of 4 characters at most,
// the option group rule), so that a file loads into it exactly as it loads into the window.
#pragma once

#include "platform/file_chooser.h"
#include "settings/settings_commands.h"

namespace mogurappa {

class HeadlessWindow : public SettingsWindow {
 public:
  explicit HeadlessWindow(MessageService& messages) : messages_(messages) {}

  std::u16string StartNumberText() const override { return start_number_; }
  void SetStartNumberText(std::u16string_view text) override { start_number_ = text.substr(0, 4); }
  std::u16string CsvPath() const override { return csv_path_; }
  void SetCsvPath(std::u16string_view path) override { csv_path_ = path; }
  bool CommaSelected() const override { return comma_; }
  void SetCommaSelected(bool selected) override {
    comma_ = selected;
    if (selected) tab_ = false;
  }
  bool TabSelected() const override { return tab_; }
  void SetTabSelected(bool selected) override {
    tab_ = selected;
    if (selected) comma_ = false;
  }
  std::u16string TemplateText() const override { return template_; }
  void SetTemplateText(std::u16string_view text) override { template_ = text; }
  FileChooser& dlgMain() override { return chooser_; }
  MessageService& messages() override { return messages_; }

 private:
  // Nobody can answer a dialog here.
  class NoDialogs : public FileDialogService {
   public:
    std::optional<std::u16string> ShowFileDialog(const FileDialogRequest&) override {
      return std::nullopt;
    }
  };

  MessageService& messages_;
  std::u16string start_number_ = u"9000";
  std::u16string csv_path_;
  bool comma_ = true;
  bool tab_ = false;
  std::u16string template_;
  NoDialogs dialogs_;
  FileChooser chooser_{dialogs_};
};

}  // namespace mogurappa
