// SPDX-License-Identifier: MIT

// The window's working state as plain values, with the window's initial values and the rules of
// its controls (a start number of 4 characters at most, the option group rule), so that a settings
// file loads into it exactly as it loads into the window. The command line uses it, where there is
// no window, and so do the tests of the settings commands.
#pragma once

#include <string>

#include "settings/file_chooser.h"
#include "settings/settings_commands.h"

namespace mogurappa {

class PlainSettingsWindow : public SettingsWindow {
 public:
  // Both are only kept until the commands use them, so a derived class may pass its own members.
  PlainSettingsWindow(FileDialogService& dialogs, MessageService& messages)
      : chooser_(dialogs), messages_(messages) {}

  std::u16string StartNumberText() const override { return start_number; }
  void SetStartNumberText(std::u16string_view text) override { start_number = text.substr(0, 4); }
  std::u16string CsvPath() const override { return csv_path; }
  void SetCsvPath(std::u16string_view path) override { csv_path = path; }
  bool CommaSelected() const override { return comma; }
  void SetCommaSelected(bool selected) override {
    comma = selected;
    if (selected) tab = false;
  }
  bool TabSelected() const override { return tab; }
  void SetTabSelected(bool selected) override {
    tab = selected;
    if (selected) comma = false;
  }
  std::u16string TemplateText() const override { return event_template; }
  void SetTemplateText(std::u16string_view text) override { event_template = text; }
  FileChooser& dlgMain() override { return chooser_; }
  MessageService& messages() override { return messages_; }

  std::u16string start_number = u"9000";
  std::u16string csv_path;
  bool comma = true;
  bool tab = false;
  std::u16string event_template;

 private:
  FileChooser chooser_;
  MessageService& messages_;
};

}  // namespace mogurappa
