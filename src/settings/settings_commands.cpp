#include "settings/settings_commands.h"

#include <vector>

#include "platform/file_io.h"
#include "platform/text_file.h"
#include "platform/unicode.h"
#include "settings/settings_file.h"

namespace mogurappa {
namespace {

constexpr char16_t kFilter[] = u"設定ファイル(*.mgp)|*.mgp";

}  // namespace

void SaveSettings(SettingsWindow& window) {
  FileChooser& chooser = window.dlgMain();
  chooser.SetTitle(u"保存するファイルを指定してください。");
  chooser.SetFilter(kFilter);
  const std::optional<std::u16string> chosen = chooser.ShowSave();
  if (!chosen) return;

  const SettingsState state{window.StartNumberText(), window.CsvPath(), window.KanmaSelected(),
                            window.TabSelected(), window.TemplateText()};
  FileReplacement file(PathFromUtf16(*chosen));
  file.Begin();
  for (const std::u16string& line : SettingsLines(state)) file.WriteTextLine(line);
  if (!file.Commit(true)) {
    window.messages().ShowMessage(MessageKind::kWarning,
                                  u"設定ファイルを保存できませんでした。\r\n" + file.error());
  }
}

void LoadSettings(SettingsWindow& window) {
  FileChooser& chooser = window.dlgMain();
  chooser.SetTitle(u"設定ファイルを選択してください。");
  chooser.SetFilter(kFilter);
  chooser.AddFlags(kFileMustExist);
  chooser.AddFlags(kPathMustExist);
  const std::optional<std::u16string> chosen = chooser.ShowOpen();
  if (!chosen) return;
  // A file that vanished after the dialog checked it ends the command without a word.
  if (!IsRegularFile(PathFromUtf16(*chosen))) return;
  LoadSettingsFile(window, *chosen);
}

bool LoadSettingsFile(SettingsWindow& window, std::u16string_view file) {
  const std::filesystem::path path = PathFromUtf16(file);
  const auto fail = [&](const std::u16string& description) {
    window.messages().ShowMessage(MessageKind::kWarning,
                                  u"設定ファイルを読み込めませんでした。\r\n" + description);
    return false;
  };
  std::vector<std::u16string> lines;
  TextReader reader;
  if (reader.Open(path)) {
    std::u16string line;
    while (reader.ReadLine(line)) lines.push_back(std::move(line));
  } else {
    return fail(reader.error());
  }
  if (reader.failed()) return fail(reader.error());
  reader.Close();

  const auto parsed = ParseSettingsLines(lines);
  if (const auto* error = std::get_if<SettingsError>(&parsed)) return fail(error->description);
  const LoadedSettings& loaded = std::get<LoadedSettings>(parsed);
  // In the order of the lines, so that the option buttons end as the group rule leaves them.
  if (loaded.start_number_text) window.SetStartNumberText(*loaded.start_number_text);
  if (loaded.csv_path) window.SetCsvPath(*loaded.csv_path);
  if (loaded.comma_selected) window.SetKanmaSelected(*loaded.comma_selected);
  if (loaded.tab_selected) window.SetTabSelected(*loaded.tab_selected);
  window.SetTemplateText(loaded.event_template);
  return true;
}

bool IsSettingsFileName(std::u16string_view path) {
  constexpr std::u16string_view kSuffix = u".mgp";
  if (path.size() < kSuffix.size()) return false;
  const std::u16string_view end = path.substr(path.size() - kSuffix.size());
  for (std::size_t i = 0; i < kSuffix.size(); ++i) {
    char16_t c = end[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kSuffix[i]) return false;
  }
  return true;
}

void OpenGivenFile(SettingsWindow& window, std::u16string_view file) {
  std::u16string path(file);
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf16(file), error);
  if (!error) path = DisplayPath(absolute.lexically_normal());
  if (IsSettingsFileName(path)) {
    if (LoadSettingsFile(window, path)) window.dlgMain().TakeChosenFile(path);
    return;
  }
  window.dlgMain().TakeChosenFile(path);
  window.SetCsvPath(path);
}

}  // namespace mogurappa
