// SPDX-License-Identifier: MIT

// The settings file (.mgp): the window's working state as text lines, and back. Line 1 the
// start number, line 2 the CSV path, lines 3 and 4 "True"/"False" for the comma and tab
// options, then the template, followed by one line break.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mogurappa {

struct SettingsState {
  std::u16string start_number_text;
  std::u16string csv_path;
  bool comma_selected = false;
  bool tab_selected = false;
  std::u16string event_template;
};

// The lines to write, each to be followed by CR LF.
std::vector<std::u16string> SettingsLines(const SettingsState& state);

// What a file sets, in the order of its lines: a file with fewer lines sets less, but the
// template always (empty when the file has no fifth line).
struct LoadedSettings {
  std::optional<std::u16string> start_number_text;
  std::optional<std::u16string> csv_path;
  std::optional<bool> comma_selected;
  std::optional<bool> tab_selected;
  std::u16string event_template;
};

struct SettingsError {
  std::u16string description;
};

// Checks every line before anything is set, so that a bad file changes nothing.
std::variant<LoadedSettings, SettingsError> ParseSettingsLines(
    const std::vector<std::u16string>& lines);

// "True" or "False" in any case, or a number, which is true unless it is zero.
std::optional<bool> TruthValue(std::u16string_view line);

}  // namespace mogurappa
