// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>

#include "cli/console.h"
#include "platform/file_io.h"
#include "platform/output_folder.h"
#include "platform/program_folder.h"
#include "platform/unicode.h"
#include "platform/viewer.h"
#include "settings/plain_settings_window.h"
#include "settings/settings_commands.h"

namespace mogurappa {
namespace {

// These three options take a value, so each name is matched in two spellings: as a whole argument
// with the value in the next one, and as the prefix before "=" in ValueAfterEquals.
constexpr std::u16string_view kGenerate = u"--generate";
constexpr std::u16string_view kOutput = u"--output";
constexpr std::u16string_view kEncoding = u"--encoding";

// A lone "-" is no option, which lets "--output -" mean standard output. "--" does count as one,
// so the parser handles it in its option branch.
bool IsOption(std::u16string_view argument) {
  return argument.size() > 1 && argument.front() == u'-';
}

// "--name=value" gives value; nullopt for any other argument.
std::optional<std::u16string> ValueAfterEquals(std::u16string_view argument,
                                               std::u16string_view name) {
  // The size test comes first so that argument[name.size()] is in range. "--output" alone gives
  // nullopt, and so does "--outputs=x", which has no "=" at that place. "--output=" gives an empty
  // string instead, so callers can tell a missing value from an empty one.
  if (argument.size() <= name.size() || argument.substr(0, name.size()) != name ||
      argument[name.size()] != u'=') {
    return std::nullopt;
  }
  return std::u16string(argument.substr(name.size() + 1));
}

// One name shared by all the texts, created on first use. The texts copy it when they are built,
// so a change reaches only those made afterwards; the console program therefore sets it before it
// parses anything.
std::u16string& Name() {
  static std::u16string name = u"mogurappa";
  return name;
}

// Joins both languages into one error, Japanese first, each line led by the program's name. The
// last line has no line break: ReportUsageError adds it.
CommandLine UsageError(std::u16string japanese, std::u16string english) {
  CommandLine line;
  line.kind = CommandLine::Kind::kUsageError;
  line.error = Name() + u": " + japanese + u"\r\n" + Name() + u": " + english;
  return line;
}

// Nobody can answer a dialog here.
class NoDialogs : public FileDialogService {
 public:
  std::optional<std::u16string> ShowFileDialog(const FileDialogRequest&) override {
    return std::nullopt;
  }
};

// Takes the real viewer's place while RunGeneration runs. It answers true so that the run sees no
// viewer failure; Generate calls the real viewer itself afterwards.
class NoViewer : public ViewerService {
 public:
  bool OpenInViewer(const std::filesystem::path&) override { return true; }
  const std::u16string& error() const override { return error_; }

 private:
  std::u16string error_;
};

// Folds only A to Z, so the result does not depend on the locale. The sizes must be compared
// first, because this form of std::equal reads as many characters of b as a has.
bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// "UTF-8" and "Cp932" match, "utf8" without the hyphen does not. The parser turns nullopt into a
// usage error.
std::optional<OutputEncoding> EncodingNamed(std::u16string_view name) {
  if (EqualIgnoringAsciiCase(name, u"cp932")) return OutputEncoding::kCp932;
  if (EqualIgnoringAsciiCase(name, u"utf-8")) return OutputEncoding::kUtf8;
  return std::nullopt;
}

// Relative names mean the current folder, as for any command; the full path is what the
// messages name.
std::u16string FullPath(const std::u16string& name) {
  // The error_code overload reports a failure instead of throwing; the name is then used as it was
  // typed. The file need not exist, which an output file often does not yet.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf16(name), error);
  return error ? name : DisplayPath(absolute);
}

// Loads the settings into a window that is not shown, checks the output path, runs the generation
// and turns its outcome into the exit status. The settings come first because the CSV path in them
// is needed for the output checks, so a settings file that fails to load ends the command before
// --output is looked at.
int Generate(const CommandLine& command, CommandServices& services) {
  NoDialogs no_dialogs;
  PlainSettingsWindow window(no_dialogs, services.messages);
  const std::u16string settings = FullPath(command.settings);
  if (!LoadSettingsFile(window, settings)) return kExitWarning;

  const GenerationInput input{window.StartNumberText(), window.TemplateText(), window.CsvPath(),
                              window.CommaSelected(), window.TabSelected()};
  const bool to_standard_output = command.output == u"-";
  // An empty output and "-" keep their special meaning only if they stay as they are: FullPath
  // would turn "-" into a file of that name in the current folder. An empty path leaves the choice
  // of tmp.txt to the generation.
  const std::filesystem::path output = command.output.empty() || to_standard_output
                                           ? PathFromUtf16(command.output)
                                           : PathFromUtf16(FullPath(command.output));
  // A folder, a socket or a link planted in a shared folder is refused before anything is read.
  if (!output.empty()) {
    const OutputPlan plan = PlanOutput(output);
    if (plan.kind == OutputKind::kRefused) {
      const std::u16string named = DisplayPath(plan.refused);
      // plan.error serves as the Japanese sentence for every refusal; only the English one is
      // chosen here, by the kind of refusal.
      return ReportUsageError(UsageError(
          plan.error, plan.refusal == OutputRefusal::kSharedLink
                          ? named + u" is a link another user put in a shared folder; it is not "
                                    u"followed."
                          : named + u" is not a regular file."));
    }
  }
  // A typing slip in --output must not replace the user's own files with the events.
  if (!output.empty() && !to_standard_output) {
    const std::u16string name = DisplayPath(output);
    if (SameFile(output, PathFromUtf16(settings))) {
      return ReportUsageError(UsageError(u"--output のファイルは設定ファイルそのものです: " + name,
                                         u"the --output file is the settings file: " + name));
    }
    // An empty CSV path names no file to protect, so it is not compared but left to the
    // generation.
    if (!input.csv_path.empty() && SameFile(output, PathFromUtf16(input.csv_path))) {
      return ReportUsageError(UsageError(u"--output のファイルは CSV ファイルそのものです: " + name,
                                         u"the --output file is the CSV file: " + name));
    }
  }
  // The viewer only once the path is out, for a script that waits for it.
  NoViewer no_viewer;
  GenerationServices generation{services.messages, no_viewer, services.output_folder};
  const GenerationOutcome outcome = RunGeneration(input, generation, output, command.encoding);
  // There is no default, so a compiler that checks enum switches can point out a new kind. kNotice
  // leaves the switch and ends with the last return.
  switch (outcome.kind) {
    case GenerationOutcome::Kind::kWritten:
      // Where the file went, for a script to pick up: the output folder depends on the copy.
      // Standard output holds the events themselves.
      if (!to_standard_output) {
        WriteStandardStream(StandardStream::kOutput, DisplayPath(outcome.output) + u"\r\n");
      }
      // The path is already printed at this point, so a script has it even when the viewer fails.
      // That failure still gives status 2, although the events were written.
      if (command.open && !services.viewer.OpenInViewer(outcome.output)) {
        services.messages.ShowMessage(MessageKind::kNotice, std::u16string(kUnexpectedError) +
                                                                u"\r\n" + services.viewer.error());
        return kExitNoticeOrUsage;
      }
      return kExitSuccess;
    case GenerationOutcome::Kind::kWarning:
      return kExitWarning;
    case GenerationOutcome::Kind::kNotice:
      break;
  }
  return kExitNoticeOrUsage;
}

}  // namespace

// Only finds out which way to go; mistakes are left to ParseCommandLine. --output or --open alone
// does not count, so such a line takes the window's way and gets its usage error there. Values are
// not skipped: "--output --help" gives true, and the parser then reports the missing file name.
bool WantsCommandWithoutWindow(const std::vector<std::u16string>& arguments) {
  for (const std::u16string& argument : arguments) {
    // What follows "--" is a file name, so "-- --help" asks for a file called --help.
    if (argument == u"--") return false;
    if (argument == kGenerate || ValueAfterEquals(argument, kGenerate) || argument == u"--help" ||
        argument == u"-h" || argument == u"--version") {
      return true;
    }
  }
  return false;
}

// Collects everything in one pass and settles the kind only afterwards, so the order of the
// options does not matter. Errors inside the loop return at once: "--help --bogus" is a usage
// error, while "--help --open" shows the help. The program's own name must not be among the
// arguments, since it would count as a file.
CommandLine ParseCommandLine(const std::vector<std::u16string>& arguments) {
  CommandLine line;
  bool generate = false;
  bool help = false;
  bool version = false;
  std::optional<std::u16string> settings;
  std::optional<std::u16string> output;
  std::optional<OutputEncoding> encoding;
  bool open = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    // Option values do not arrive here, because the branches below step over them with ++i.
    if (options_ended || !IsOption(argument)) {
      line.files.push_back(argument);
      continue;
    }
    if (argument == u"--") {
      options_ended = true;
    } else if (argument == u"--help" || argument == u"-h") {
      help = true;
    } else if (argument == u"--version") {
      version = true;
    } else if (argument == u"--open") {
      open = true;
    } else if (argument == kEncoding || ValueAfterEquals(argument, kEncoding)) {
      std::optional<std::u16string> value = ValueAfterEquals(argument, kEncoding);
      if (!value) {
        // An argument that looks like an option is not taken as the value: "--encoding --open"
        // reports a missing encoding rather than an unknown one called --open.
        if (i + 1 >= arguments.size() || IsOption(arguments[i + 1])) {
          return UsageError(u"--encoding には cp932 か utf-8 を指定します。",
                            u"--encoding needs cp932 or utf-8.");
        }
        value = arguments[++i];
      }
      // Checked before the name is looked up, so a second --encoding is reported as a repeat even
      // if its value is also unknown.
      if (encoding) {
        return UsageError(u"--encoding が二回以上あります。",
                          u"--encoding is given more than once.");
      }
      encoding = EncodingNamed(*value);
      if (!encoding) {
        return UsageError(u"--encoding には cp932 か utf-8 を指定します: " + *value,
                          u"--encoding takes cp932 or utf-8: " + *value);
      }
    } else if (argument == kGenerate || argument == kOutput ||
               ValueAfterEquals(argument, kGenerate) || ValueAfterEquals(argument, kOutput)) {
      // The prefix is enough to tell the two apart, since the condition above let in only
      // --generate and --output, alone or with "=".
      const bool is_generate = argument.starts_with(kGenerate);
      std::optional<std::u16string> value =
          ValueAfterEquals(argument, is_generate ? kGenerate : kOutput);
      if (!value) {
        // A file name that starts with a dash needs the other spelling, such as --output=-a.txt.
        // Here it would be taken for an option.
        if (i + 1 >= arguments.size() || IsOption(arguments[i + 1])) {
          return UsageError(argument + u" にはファイル名が要ります。",
                            argument + u" needs a file name.");
        }
        // argument still refers to the option itself after this step, so the messages below name
        // the option and not its value.
        value = arguments[++i];
      }
      // An empty output must not get through: in Generate it would mean tmp.txt, as if --output
      // had not been given.
      if (value->empty()) {
        return UsageError(argument + u" のファイル名が空です。",
                          argument + u" has an empty file name.");
      }
      // Both options share the checks; the slot decides where the value goes and whether it was
      // given before.
      std::optional<std::u16string>& slot = is_generate ? settings : output;
      if (slot) {
        return UsageError(argument + u" が二回以上あります。",
                          argument + u" is given more than once.");
      }
      slot = std::move(*value);
      generate = generate || is_generate;
    } else {
      return UsageError(u"知らないオプションです: " + argument, u"unknown option: " + argument);
    }
  }
  // Help wins over version, and both win over --generate and files, which are then ignored.
  if (help) {
    line.kind = CommandLine::Kind::kHelp;
    return line;
  }
  if (version) {
    line.kind = CommandLine::Kind::kVersion;
    return line;
  }
  // Without --generate the kind stays kWindow, even with no arguments at all. The console program
  // relies on this to notice that no command was given.
  if (!generate) {
    if (output || open || encoding) {
      return UsageError(u"--output、--open と --encoding は --generate と一緒に使います。",
                        u"--output, --open and --encoding go with --generate.");
    }
    if (line.files.size() > 1) {
      return UsageError(u"開けるファイルは一つだけです。", u"only one file can be opened.");
    }
    return line;
  }
  if (!line.files.empty()) {
    return UsageError(u"--generate のほかにファイルは指定できません: " + line.files.front(),
                      u"no other file goes with --generate: " + line.files.front());
  }
  line.kind = CommandLine::Kind::kGenerate;
  // Has a value here, because generate becomes true only in the step that also fills settings.
  line.settings = std::move(*settings);
  line.output = output.value_or(u"");
  line.open = open;
  line.encoding = encoding.value_or(kPlatformOutputEncoding);
  return line;
}

// Used for the early check alone; the window's arguments are parsed again from what Qt leaves
// over. An option missing from these lists would be reported as unknown before Qt could take it.
std::vector<std::u16string> WithoutToolkitOptions(const std::vector<std::u16string>& arguments) {
  // The options every Qt program takes, with one dash or two; those of the first list take a
  // value, after a space or an equals sign.
  static constexpr std::u16string_view kWithValue[] = {
      u"platform",    u"platformpluginpath", u"platformtheme", u"plugin",  u"qwindowgeometry",
      u"qwindowicon", u"qwindowtitle",       u"session",       u"display", u"geometry",
      u"style",       u"stylesheet",         u"qmljsdebugger", u"dialogs", u"fontengine"};
  static constexpr std::u16string_view kAlone[] = {u"reverse", u"widgetcount", u"nograb", u"dograb",
                                                   u"sync"};
  std::vector<std::u16string> kept;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    // The marker is kept along with the rest, so that ParseCommandLine still reads what follows as
    // file names.
    if (argument == u"--") {
      kept.insert(kept.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
      break;
    }
    std::u16string_view name(argument);
    if (!name.starts_with(u"-")) {
      kept.push_back(argument);
      continue;
    }
    name.remove_prefix(name.starts_with(u"--") ? 2 : 1);
    const std::size_t equals = name.find(u'=');
    // Without "=" the position is npos and the whole name remains. "--style=fusion" and "-style"
    // both give "style".
    const std::u16string_view bare = name.substr(0, equals);
    const bool takes_value =
        std::find(std::begin(kWithValue), std::end(kWithValue), bare) != std::end(kWithValue);
    const bool alone = std::find(std::begin(kAlone), std::end(kAlone), bare) != std::end(kAlone);
    if (takes_value) {
      // The value is the next argument only when there is no "=": "-platform offscreen" drops two
      // arguments, "-platform=offscreen" one. At the end of the line there is nothing more to
      // drop.
      if (equals == std::u16string_view::npos && i + 1 < arguments.size()) ++i;
    } else if (!alone || equals != std::u16string_view::npos) {
      kept.push_back(argument);
    }
  }
  return kept;
}

// The kind makes no difference: every message goes to standard error, which keeps standard output
// to the events or the path a script reads.
bool StreamMessageService::ShowMessage(MessageKind, std::u16string_view text) {
  WriteStandardStream(StandardStream::kError, std::u16string(text) + u"\r\n");
  // Nobody is there to answer a question.
  return false;
}

// Parse errors arrive here as a kind of their own, so callers can pass on the result of
// ParseCommandLine unchecked. kWindow has nothing to run and ends with status 2.
int RunCommand(const CommandLine& command, CommandServices& services) {
  switch (command.kind) {
    case CommandLine::Kind::kHelp:
      WriteStandardStream(StandardStream::kOutput, HelpText());
      return kExitSuccess;
    case CommandLine::Kind::kVersion:
      WriteStandardStream(StandardStream::kOutput, VersionText());
      return kExitSuccess;
    case CommandLine::Kind::kUsageError:
      return ReportUsageError(command);
    case CommandLine::Kind::kGenerate:
      return Generate(command, services);
    case CommandLine::Kind::kWindow:
      break;
  }
  return kExitNoticeOrUsage;
}

// The name also shapes the help: HelpText describes opening the window only when it is exactly
// "mogurappa".
void SetProgramName(std::u16string name) { Name() = std::move(name); }

CommandLine NoCommandError() {
  return UsageError(u"--generate、--help か --version を指定します。",
                    u"give --generate, --help or --version.");
}

// The last line promises that a key closes the console, so the caller has to wait for one after
// writing this.
std::u16string ConsoleProgramNotice() {
  return u"mogurappa-cli.exe は、コマンド プロンプトやバッチファイルで使うプログラムです。\r\n"
         u"ウィンドウで使うときは、同じフォルダーの mogurappa.exe を起動してください。\r\n"
         u"使い方は、コマンド プロンプトで mogurappa-cli.exe --help と入力すると出ます。\r\n"
         u"\r\n"
         u"mogurappa-cli.exe is a program for the Command Prompt and batch files.\r\n"
         u"For the window, start mogurappa.exe in the same folder.\r\n"
         u"Type mogurappa-cli.exe --help in a Command Prompt for the usage.\r\n"
         u"\r\n"
         u"何かキーを押すと閉じます。Press any key to close.\r\n";
}

int ReportUsageError(const CommandLine& command) {
  WriteStandardStream(StandardStream::kError, command.error + u"\r\n使い方は " + Name() +
                                                  u" --help で表示されます。\r\nRun " + Name() +
                                                  u" --help for the usage.\r\n");
  return kExitNoticeOrUsage;
}

// CommandServices holds only references, so the services are locals that live until RunCommand
// returns.
int RunCommandWithoutWindow(const std::vector<std::u16string>& arguments) {
  StreamMessageService messages;
  const std::unique_ptr<ViewerService> viewer = DefaultViewer();
  ExecutableFolderService executable_folder;
  OutputFolderLocator output_folder(executable_folder);
  CommandServices services{messages, *viewer, output_folder};
  return RunCommand(ParseCommandLine(arguments), services);
}

// Names mogurappa directly rather than through Name(), so both programs print the same version
// text.
std::u16string VersionText() {
  const std::u16string version = Utf8ToUtf16(MOGURAPPA_VERSION);
  return u"もぐらっぱ " + version + u"（大量条件イベント作成ツール）\r\nmogurappa " + version +
         u" (condition events in bulk)\r\n";
}

namespace {

// The lines of the usage that only name the arguments, in the words of one language. Every line
// of the usage fits an 80-column console (which wraps a line of 80 and adds an empty one), a wide
// character counted as two columns.
std::u16string Synopsis(bool window, std::u16string_view heading, std::u16string_view file,
                        std::u16string_view settings, std::u16string_view encoding) {
  const std::u16string name(Name());
  std::u16string text = std::u16string(heading) + u"\r\n";
  if (window) text += u"  " + name + u" [" + std::u16string(file) + u"]\r\n";
  // The second line is indented by two spaces, the name and one more space, which puts [--encoding
  // under --generate: 12 columns for "mogurappa", 16 for "mogurappa-cli". This counts on a name of
  // single-width characters.
  text += u"  " + name + u" --generate " + std::u16string(settings) + u".mgp [--output " +
          std::u16string(file) + u"]\r\n" + std::u16string(name.size() + 3, u' ') +
          u"[--encoding " + std::u16string(encoding) + u"] [--open]\r\n";
  text += u"  " + name + u" --help | --version\r\n\r\n";
  return text;
}

}  // namespace

std::u16string HelpText() {
  // The window's program takes a file to open; the console program only commands.
  const bool window = Name() == u"mogurappa";
  std::u16string text = Synopsis(window, u"使い方:", u"ファイル", u"設定ファイル", u"文字コード");
  if (window) {
    text +=
        u"  ファイル            ウィンドウを開き、.mgp ファイルは設定読込と同じように\r\n"
        u"                      読み込み、ほかのファイルは CSV ファイルとして指定します。\r\n";
  }
  // The default encodings and exit statuses are written out here and again in the English half.
  // They must be changed by hand together with kPlatformOutputEncoding and the kExit constants.
  text +=
      u"  --generate 設定ファイル\r\n"
      u"                      ウィンドウを出さずに、設定ファイルの内容で条件イベントを\r\n"
      u"                      作成し、ウィンドウと同じ出力フォルダーの tmp.txt に\r\n"
      u"                      書き出します。メッセージは標準エラー出力に出ます。\r\n"
      u"  --output ファイル   tmp.txt ではなく、このファイルに書き出します。\r\n"
      u"                      設定ファイルや CSV ファイルそのものには書き出しません。\r\n"
      u"                      - は標準出力です。\r\n"
      u"  --encoding 文字コード\r\n"
      u"                      cp932（Windows の Shift_JIS）か utf-8 で書き出します。\r\n"
      u"                      Windows では cp932、ほかでは utf-8 が既定です。\r\n"
      u"  --open              書き出したファイルをテキストエディターで開きます。\r\n"
      u"  --help              この説明を表示します。\r\n"
      u"  --version           バージョンを表示します。\r\n"
      u"\r\n"
      u"終了コード: 0 成功、1 警告、2 想定外エラーまたは使い方の誤り\r\n"
      u"\r\n";
  text += Synopsis(window, u"Usage:", u"FILE", u"SETTINGS", u"ENCODING");
  if (window) {
    text +=
        u"  FILE                opens the window; a .mgp file is loaded as 設定読込 loads\r\n"
        u"                      it, any other file becomes the CSV file.\r\n";
  }
  text +=
      u"  --generate SETTINGS\r\n"
      u"                      creates the condition events of the settings file\r\n"
      u"                      without a window, into tmp.txt in the window's output\r\n"
      u"                      folder. Messages go to the standard error stream.\r\n"
      u"  --output FILE       writes to FILE instead of tmp.txt; never to the settings\r\n"
      u"                      file or the CSV file itself. - is the standard output.\r\n"
      u"  --encoding ENCODING\r\n"
      u"                      writes cp932 (Shift_JIS as Windows writes it) or utf-8;\r\n"
      u"                      cp932 on Windows and utf-8 elsewhere by default.\r\n"
      u"  --open              opens the written file in the text editor.\r\n"
      u"  --help              shows this text.\r\n"
      u"  --version           shows the version.\r\n"
      u"\r\n"
      u"Exit status: 0 success, 1 warning, 2 unexpected error or usage error\r\n";
  return text;
}

}  // namespace mogurappa
