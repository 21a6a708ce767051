// SPDX-License-Identifier: MIT
#include "settings/settings_commands.h"

#include <algorithm>
#include <vector>

#include "platform/current_failure.h"
#include "platform/file_io.h"
#include "platform/unicode.h"
#include "settings/settings_file.h"
#include "text/cp932.h"
#include "text/text_file.h"

namespace mogurappa {
namespace {

constexpr char16_t kFilter[] = u"設定ファイル(*.mgp)|*.mgp";
constexpr char16_t kSuffix[] = u"mgp";
constexpr char16_t kSaveFailed[] = u"設定ファイルを保存できませんでした。\r\n";
constexpr char16_t kLoadFailed[] = u"設定ファイルを読み込めませんでした。\r\n";

// Inside a catch block: the failure, in the command's own warning. When not even the warning
// can be shown, the command just ends: nothing may reach the window's event loop.
void WarnOfCurrentFailure(SettingsWindow& window, const char16_t* heading) noexcept {
  try {
    window.messages().ShowMessage(MessageKind::kWarning, heading + DescribeCurrentFailure());
  } catch (...) {
  }
}

struct Controls {
  std::u16string start_number_text;
  std::u16string csv_path;
  bool comma;
  bool tab;
  std::u16string event_template;
};

Controls ReadControls(const SettingsWindow& window) {
  return {window.StartNumberText(), window.CsvPath(), window.CommaSelected(), window.TabSelected(),
          window.TemplateText()};
}

void SetControls(SettingsWindow& window, const Controls& controls) {
  window.SetStartNumberText(controls.start_number_text);
  window.SetCsvPath(controls.csv_path);
  window.SetCommaSelected(controls.comma);
  window.SetTabSelected(controls.tab);
  window.SetTemplateText(controls.event_template);
}

// Settings files are code page 932, exchanged with Windows users. What it cannot hold is saved as
// "?": the user is asked first, naming the characters; a path that loses one comes first, since
// the CSV would not be found again. True when nothing is lost or the user agrees.
bool WillingToLose(SettingsWindow& window, const SettingsState& state) {
  constexpr std::size_t kNamed = 5;
  std::vector<std::u16string> lost;
  for (const std::u16string* text :
       {&state.csv_path, &state.start_number_text, &state.event_template}) {
    for (std::u16string& character : LostInCp932(*text, kNamed)) {
      if (lost.size() < kNamed && std::find(lost.begin(), lost.end(), character) == lost.end()) {
        lost.push_back(std::move(character));
      }
    }
  }
  if (lost.empty()) return true;
  std::u16string named;
  for (const std::u16string& character : lost) {
    if (!named.empty()) named += u' ';
    named += character;
  }
  return window.messages().ShowMessage(
      MessageKind::kQuestion,
      u"次の文字は設定ファイルに保存できず「?」になります：" + named + u"。保存しますか？");
}

void Save(SettingsWindow& window) {
  FileChooser& chooser = window.dlgMain();
  chooser.SetTitle(u"保存するファイルを指定してください。");
  chooser.SetFilter(kFilter);
  const std::optional<std::u16string> chosen = chooser.ShowSave(kSuffix);
  if (!chosen) return;

  const SettingsState state{window.StartNumberText(), window.CsvPath(), window.CommaSelected(),
                            window.TabSelected(), window.TemplateText()};
  if (!WillingToLose(window, state)) return;
  FileReplacement file(PathFromUtf16(*chosen));
  file.Begin();
  for (const std::u16string& line : SettingsLines(state)) file.WriteTextLine(line);
  if (!file.Commit(FileReplacement::Durability::kSyncFirst)) {
    window.messages().ShowMessage(MessageKind::kWarning, kSaveFailed + file.error());
  }
}

// A relative CSV path is written by hand, meaning the CSV beside the settings file: that is
// where the file is when it is opened from a file manager, whatever the current folder. The
// window then shows the path in full.
std::u16string CsvPathFrom(const std::filesystem::path& settings_file, const std::u16string& csv) {
  const std::filesystem::path path = PathFromUtf16(csv);
  if (csv.empty() || !path.is_relative()) return csv;
  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::absolute(settings_file, error).parent_path();
  if (error) return csv;
  return DisplayPath((folder / path).lexically_normal());
}

// The part of Load after its dialog; failures other than the file's own leave as exceptions.
bool LoadFile(SettingsWindow& window, std::u16string_view file) {
  const std::filesystem::path path = PathFromUtf16(file);
  const auto fail = [&](const std::u16string& description) {
    window.messages().ShowMessage(MessageKind::kWarning, kLoadFailed + description);
    return false;
  };
  std::vector<std::u16string> lines;
  TextReader reader;
  if (!reader.Open(path)) return fail(reader.error());
  // Written by the program, or by hand in any editor: the encoding and the line ends are the
  // file's own, found in the whole of it first.
  TextFormat format;
  if (!reader.ReadFormat(format)) return fail(reader.error());
  std::u16string line;
  while (reader.ReadLine(line)) lines.push_back(std::move(line));
  if (reader.failed()) return fail(reader.error());
  reader.Close();

  const auto parsed = ParseSettingsLines(lines);
  if (const auto* error = std::get_if<SettingsError>(&parsed)) return fail(error->description);
  LoadedSettings loaded = std::get<LoadedSettings>(parsed);
  if (loaded.csv_path) loaded.csv_path = CsvPathFrom(path, *loaded.csv_path);
  // A control that cannot take its value (memory runs out for a huge template) must not leave
  // the window half loaded.
  const Controls before = ReadControls(window);
  try {
    // In the order of the lines, so that the option buttons end as the group rule leaves them.
    if (loaded.start_number_text) window.SetStartNumberText(*loaded.start_number_text);
    if (loaded.csv_path) window.SetCsvPath(*loaded.csv_path);
    if (loaded.comma_selected) window.SetCommaSelected(*loaded.comma_selected);
    if (loaded.tab_selected) window.SetTabSelected(*loaded.tab_selected);
    window.SetTemplateText(loaded.event_template);
  } catch (...) {
    SetControls(window, before);
    throw;
  }
  return true;
}

void Load(SettingsWindow& window) {
  FileChooser& chooser = window.dlgMain();
  chooser.SetTitle(u"設定ファイルを選択してください。");
  chooser.SetFilter(kFilter);
  chooser.AddFlags(kFileMustExist);
  chooser.AddFlags(kPathMustExist);
  const std::optional<std::u16string> chosen = chooser.ShowOpen();
  if (!chosen) return;
  // A file that vanished after the dialog checked it ends the command without a word.
  if (!IsRegularFile(PathFromUtf16(*chosen))) return;
  LoadFile(window, *chosen);
}

void OpenFile(SettingsWindow& window, std::u16string_view file) {
  std::u16string path(file);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf16(file), error);
  if (!error) path = DisplayPath(absolute.lexically_normal());
  if (IsSettingsFileName(path)) {
    if (LoadFile(window, path)) window.dlgMain().TakeChosenFile(path);
    return;
  }
  window.dlgMain().TakeChosenFile(path);
  window.SetCsvPath(path);
}

}  // namespace

void SaveSettings(SettingsWindow& window) {
  try {
    Save(window);
  } catch (...) {
    WarnOfCurrentFailure(window, kSaveFailed);
  }
}

void LoadSettings(SettingsWindow& window) {
  try {
    Load(window);
  } catch (...) {
    WarnOfCurrentFailure(window, kLoadFailed);
  }
}

bool LoadSettingsFile(SettingsWindow& window, std::u16string_view file) {
  try {
    return LoadFile(window, file);
  } catch (...) {
    WarnOfCurrentFailure(window, kLoadFailed);
  }
  return false;
}

bool IsSettingsFileName(std::u16string_view path) {
  constexpr std::u16string_view kDotSuffix = u".mgp";
  if (path.size() < kDotSuffix.size()) return false;
  const std::u16string_view end = path.substr(path.size() - kDotSuffix.size());
  for (std::size_t i = 0; i < kDotSuffix.size(); ++i) {
    char16_t c = end[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kDotSuffix[i]) return false;
  }
  return true;
}

void OpenGivenFile(SettingsWindow& window, std::u16string_view file) {
  try {
    OpenFile(window, file);
  } catch (...) {
    WarnOfCurrentFailure(window, IsSettingsFileName(file)
                                     ? kLoadFailed
                                     : u"CSVファイルを指定できませんでした。\r\n");
  }
}

}  // namespace mogurappa
