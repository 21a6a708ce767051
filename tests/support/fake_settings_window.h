// A window for the settings commands without a window system: plain values, the option group
// rule, and scripted dialogs and messages.
#pragma once

#include "settings/settings_commands.h"
#include "support/fake_services.h"

namespace mogurappa::test_support {

class FakeSettingsWindow : public SettingsWindow {
 public:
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
  FileChooser& dlgMain() override { return chooser; }
  MessageService& messages() override { return message_service; }

  std::u16string start_number = u"9000";
  std::u16string csv_path;
  bool comma = true;
  bool tab = false;
  std::u16string event_template;
  FakeFileDialogs dialogs;
  FakeMessages message_service;
  FileChooser chooser{dialogs};
};

}  // namespace mogurappa::test_support
