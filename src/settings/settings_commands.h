// The commands behind 設定保存 and 設定読込: the window's working state to a settings file and
// back, through the window's file chooser.
#pragma once

#include <string>

#include "platform/file_chooser.h"
#include "platform/services.h"

namespace mogurappa {

// The window as the settings commands see it. Setting an option button follows the group
// rule: selecting one clears the other, clearing one leaves the other alone.
class SettingsWindow {
 public:
  virtual ~SettingsWindow() = default;
  virtual std::u16string StartNumberText() const = 0;
  virtual void SetStartNumberText(std::u16string_view text) = 0;
  virtual std::u16string CsvPath() const = 0;
  virtual void SetCsvPath(std::u16string_view path) = 0;
  virtual bool CommaSelected() const = 0;
  virtual void SetCommaSelected(bool selected) = 0;
  virtual bool TabSelected() const = 0;
  virtual void SetTabSelected(bool selected) = 0;
  virtual std::u16string TemplateText() const = 0;
  virtual void SetTemplateText(std::u16string_view text) = 0;
  virtual FileChooser& dlgMain() = 0;
  virtual MessageService& messages() = 0;
};

// The file takes the place of an existing one whole or not at all; a failure is reported.
// Neither command lets a failure out, memory running out included: each ends with its warning.
void SaveSettings(SettingsWindow& window);

// A file that cannot be read, or whose option lines are neither truth words nor numbers, is
// reported and changes nothing.
void LoadSettings(SettingsWindow& window);

}  // namespace mogurappa
