// SPDX-License-Identifier: MIT

// The commands behind 設定保存 and 設定読込: the window's working state to a settings file and
// back, through the window's file chooser.
#pragma once

#include <string>

#include "platform/services.h"
#include "settings/file_chooser.h"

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

// The part of LoadSettings after its dialog, for a file named another way. A path that names no
// readable regular file is reported like a file that cannot be read. True when it was loaded.
bool LoadSettingsFile(SettingsWindow& window, std::u16string_view file);

// Ends in ".mgp", in any case: the name the settings dialogs offer.
bool IsSettingsFileName(std::u16string_view path);

// A file handed to the window from outside (its command line, a drop), as a full path: a settings
// file is loaded as 設定読込 loads it, and any other file becomes the CSV path as CSVファイル指定
// sets it. Either way it counts as the file chosen last. Neither lets a failure out.
void OpenGivenFile(SettingsWindow& window, std::u16string_view file);

}  // namespace mogurappa
