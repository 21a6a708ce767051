// SPDX-License-Identifier: MIT

// The program's commands without a window, run as a user runs them: the built program as a child
// process, with a display out of its reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/program_folder.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace mogurappa {
namespace {

using test_support::ProgramEnvironment;
using test_support::ProgramRun;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

#ifdef _WIN32
constexpr char kNewline[] = "\r\n";
#else
constexpr char kNewline[] = "\n";
#endif

// The programs that run the commands, by name.
std::vector<std::string> Programs() {
  std::vector<std::string> names;
  std::string list = MOGURAPPA_PROGRAMS;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    names.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return names;
}

std::filesystem::path Program(const std::string& name) {
  ExecutableFolderService folder;
  return folder.ProgramFolder().value() / MOGURAPPA_PROGRAMS_FROM_TESTS /
         (name + MOGURAPPA_EXECUTABLE_SUFFIX);
}

// "絵" and "東京" in code page 932.
const std::string kCsv = "a,\x8a\x47\r\n\r\nb,\x93\x8c\x8b\x9e\r\n";
const std::string kEvents =
    "\r\nCE_0007 { \r\nX=a\r\nY=\x8a\x47\r\n}\r\n\r\n\r\n"
    "\r\nCE_0009 { \r\nX=b\r\nY=\x93\x8c\x8b\x9e\r\n}\r\n\r\n\r\n";
// The same events in UTF-8, as a Linux desktop reads them.
const std::string kEventsInUtf8 =
    "\r\nCE_0007 { \r\nX=a\r\nY=\xE7\xB5\xB5\r\n}\r\n\r\n\r\n"
    "\r\nCE_0009 { \r\nX=b\r\nY=\xE6\x9D\xB1\xE4\xBA\xAC\r\n}\r\n\r\n\r\n";
#ifdef _WIN32
const std::string& kEventsAsWritten = kEvents;
#else
const std::string& kEventsAsWritten = kEventsInUtf8;
#endif

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Text as the programs write it to a redirected stream: UTF-8, or on Windows the console's code
// page (the ANSI code page without a console), as cmd reads it.
std::string Out(std::u16string_view text) {
#ifdef _WIN32
  UINT code_page = ::GetConsoleOutputCP();
  if (code_page == 0) code_page = ::GetACP();
  if (code_page == 932) return EncodeCp932(text);
  if (code_page != CP_UTF8) {
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = static_cast<int>(text.size());
    std::string bytes(static_cast<std::size_t>(::WideCharToMultiByte(code_page, 0, wide, size,
                                                                     nullptr, 0, nullptr, nullptr)),
                      '\0');
    ::WideCharToMultiByte(code_page, 0, wide, size, bytes.data(), static_cast<int>(bytes.size()),
                          nullptr, nullptr);
    return bytes;
  }
#endif
  return Utf8(text);
}

// The console program, and the window's program with the same commands.
class CommandWithoutWindow : public ::testing::TestWithParam<std::string> {
 protected:
  // A settings file as the window saves it, but with a relative CSV path, as one written by hand.
  std::string Settings(const std::string& start, const std::string& csv, const char* kanma,
                       const std::string& event_template) {
    return start + "\r\n" + csv + "\r\n" + kanma + "\r\nFalse\r\n" + event_template + "\r\n";
  }

  void WriteWork(const std::string& settings = {}) {
    WriteBytes(dir_ / "data.csv", kCsv);
    WriteBytes(dir_ / "work.mgp", settings.empty()
                                      ? Settings("0007", "data.csv", "True", "X=#1#\r\nY=#2#")
                                      : settings);
  }

  // No display, and no platform the toolkit could fall back on: the commands need none.
  ProgramRun Run(const std::vector<std::string>& args, std::vector<std::string> set = {}) {
    return test_support::RunProgram(
        program_, args, dir_.path(),
        ProgramEnvironment{{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, std::move(set)});
  }

  TempDir dir_;
  std::filesystem::path program_ = Program(GetParam());
};

TEST_P(CommandWithoutWindow, WritesTheEventsOfTheSettingsFileAndNamesTheFile) {
  WriteWork();
  const ProgramRun run = Run({"--generate", "work.mgp", "--output", "events.txt"});
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(run.err, IsEmpty());
  EXPECT_EQ(ReadBytes(dir_ / "events.txt"), kEventsAsWritten);
  const std::filesystem::path written = std::filesystem::canonical(dir_ / "events.txt");
  ASSERT_GE(run.out.size(), std::string(kNewline).size());
  const std::string shown = run.out.substr(0, run.out.size() - std::string(kNewline).size());
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::u8path(shown)), written);
}

// As a file manager starts it: the settings file elsewhere than the current folder, its CSV
// beside it.
TEST_P(CommandWithoutWindow, ARelativeCsvPathIsTakenFromTheSettingsFilesFolder) {
  std::filesystem::create_directories(dir_ / "job" / "sjis");
  WriteBytes(dir_ / "job" / "sjis" / "data.csv", kCsv);
  WriteBytes(dir_ / "job" / "rel.mgp", Settings("0007", "sjis/data.csv", "True", "X=#1#\r\nY=#2#"));
  const ProgramRun run = Run({"--generate", "job/rel.mgp", "--output", "events.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir_ / "events.txt"), kEventsAsWritten);
}

// Code page 932 is Windows' default and what other Windows users exchange; UTF-8 Linux's.
TEST_P(CommandWithoutWindow, EncodingChoosesTheEventsEncodingOnEverySystem) {
  WriteWork();
  const struct {
    std::vector<std::string> args;
    const std::string& events;
  } cases[] = {
      {{"--encoding", "cp932"}, kEvents},
      {{"--encoding=CP932"}, kEvents},
      {{"--encoding", "utf-8"}, kEventsInUtf8},
      {{"--encoding=UTF-8"}, kEventsInUtf8},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--generate", "work.mgp", "--output", "events.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.exit_status, 0) << c.args.back() << run.err;
    EXPECT_EQ(ReadBytes(dir_ / "events.txt"), c.events) << c.args.back();
  }
}

// "?" in the events is named on the standard error stream, and the run still succeeds.
TEST_P(CommandWithoutWindow, CharactersWrittenAsQuestionMarksAreNamed) {
  WriteBytes(dir_ / "data.csv", "\xEF\xBB\xBF" + Utf8(u"森鷗外\r\n"));
  WriteBytes(dir_ / "work.mgp", Settings("1", "data.csv", "True", "#1#"));
  const ProgramRun run = Run({"--generate", "work.mgp", "--output", "events.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // Redirected on Windows, the stream is in the console's code page: where that has no 鷗 (932
  // has none), its code point names it.
  std::u16string first = u"「鷗」";
#ifdef _WIN32
  UINT code_page = ::GetConsoleOutputCP();
  if (code_page == 0) code_page = ::GetACP();
  if (code_page != CP_UTF8) first = u"「?」(U+9DD7)";
#endif
  EXPECT_THAT(run.err,
              HasSubstr(Out(u"「?」にした文字が 1 個あります（最初は 1 行目の" + first + u"）。")));
  EXPECT_THAT(run.out, HasSubstr("events.txt"));
}

// The output never takes the place of the files it is made from, by any name.
TEST_P(CommandWithoutWindow, AnOutputThatIsTheCsvOrTheSettingsFileIsAUsageError) {
  WriteWork();
  std::vector<std::string> names = {"data.csv", "work.mgp", "./sub/../data.csv"};
  std::filesystem::create_directory(dir_ / "sub");
  std::filesystem::create_hard_link(dir_ / "data.csv", dir_ / "hard.csv");
  names.push_back("hard.csv");
#ifndef _WIN32
  std::filesystem::create_symlink("data.csv", dir_ / "link.csv");
  names.push_back("link.csv");
#endif
  for (const std::string& name : names) {
    const ProgramRun run = Run({"--generate", "work.mgp", "--output", name});
    EXPECT_EQ(run.exit_status, 2) << name;
    EXPECT_THAT(run.err, HasSubstr("--output")) << name;
    EXPECT_THAT(run.out, IsEmpty()) << name;
  }
  EXPECT_EQ(ReadBytes(dir_ / "data.csv"), kCsv);
  EXPECT_EQ(ReadBytes(dir_ / "work.mgp"), Settings("0007", "data.csv", "True", "X=#1#\r\nY=#2#"));
}

// Standard output and the descriptors that name it get the events themselves: "-" prints no path
// after them, since the stream is the file. A folder is refused before anything is read.
TEST_P(CommandWithoutWindow, WritesIntoStandardOutputAndRefusesAFolder) {
  WriteWork();
  const ProgramRun dash = Run({"--generate", "work.mgp", "--output", "-"});
  EXPECT_EQ(dash.exit_status, 0) << dash.err;
  EXPECT_EQ(dash.out, kEventsAsWritten);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "-"));
#ifndef _WIN32
  for (const char* name : {"/dev/stdout", "/proc/self/fd/1"}) {
    const ProgramRun run = Run({"--generate", "work.mgp", "--output", name});
    EXPECT_EQ(run.exit_status, 0) << name << run.err;
    EXPECT_EQ(run.out, kEventsAsWritten + name + kNewline) << name;
  }
#endif
  // A line that stops the run leaves the stream as empty as a file would stay unchanged.
  WriteBytes(dir_ / "data.csv", kCsv + "c,d,e\r\n");
  const ProgramRun warned = Run({"--generate", "work.mgp", "--output", "-"});
  EXPECT_EQ(warned.exit_status, 1);
  EXPECT_THAT(warned.out, IsEmpty());

  std::filesystem::create_directory(dir_ / "folder");
  const ProgramRun folder = Run({"--generate", "work.mgp", "--output", "folder"});
  EXPECT_EQ(folder.exit_status, 2);
  EXPECT_THAT(folder.err, HasSubstr(Out(u"「") + (dir_ / "folder").string() +
                                    Out(u"」は通常のファイルではありません。")));
  EXPECT_THAT(folder.out, IsEmpty());
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
}

#ifndef _WIN32
// A link that another user put in a sticky folder anyone may write to is not followed: a usage
// error naming the link, and the file it names keeps its bytes.
TEST_P(CommandWithoutWindow, ALinkAnotherUserPutInASharedFolderIsAUsageError) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a link of another user";
  WriteWork();
  WriteBytes(dir_ / "secret.conf", "secret");
  std::filesystem::create_directory(dir_ / "shared");
  std::filesystem::permissions(dir_ / "shared", std::filesystem::perms(01777));
  const std::filesystem::path link = dir_ / "shared" / "out.txt";
  std::filesystem::create_symlink(dir_ / "secret.conf", link);
  ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
  const ProgramRun run = Run({"--generate", "work.mgp", "--output", "shared/out.txt"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(run.err, HasSubstr(Out(u"「") + link.string() +
                                 Out(u"」はほかの利用者が共有フォルダーに置いたリンクなので、"
                                     u"たどりません。")));
  EXPECT_THAT(run.out, IsEmpty());
  EXPECT_EQ(ReadBytes(dir_ / "secret.conf"), "secret");
}
#endif

TEST_P(CommandWithoutWindow, OptionsMayTakeTheirFileAfterAnEqualsSign) {
  WriteWork();
  const ProgramRun run = Run({"--output=events.txt", "--generate=work.mgp"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir_ / "events.txt"), kEventsAsWritten);
}

// The window's checks, in the window's order, with its texts; a failed run leaves the earlier
// output exactly as it was.
TEST_P(CommandWithoutWindow, ChecksAsTheWindowDoesAndKeepsTheEarlierOutput) {
  struct Case {
    std::string settings;
    int status;
    std::u16string message;
  };
  const std::vector<Case> cases = {
      {Settings("-1", "data.csv", "True", "#1#"), 1, u"開始番号を0から9999の間に設定してください"},
      // A file of four lines empties the template.
      {"0\r\ndata.csv\r\nTrue\r\nFalse\r\n", 1, u"条件イベントを入力してください"},
      {Settings("0", "", "True", "#1#"), 1, u"CSVファイルを指定してください"},
      {Settings("0", "missing.csv", "True", "#1#"), 1, u"CSVファイルが存在しません"},
      {Settings("0", "data.csv", "True", "X"), 1,
       u"置換番号（例： #1# ）が一つも存在しません。置換番号を入力して下さい。"},
      {Settings("0", "data.csv", "True", "#1##2##3#"), 1,
       u"最大置換番号#3#　と　CSVファイル1行目の項目数2が一致していません。\r\n読込を中止します。"},
      {Settings("9999", "data.csv", "True", "#1##2#"), 1,
       u"3行目の作業時に条件イベント番号が9999を超えてしまいました。作業を中止します。"},
      {Settings("0", "empty.csv", "True", "#1#"), 2, u"想定外エラー。残念。\r\n"},
      {"0\r\ndata.csv\r\nmaybe\r\nFalse\r\n#1#\r\n", 1,
       u"設定ファイルを読み込めませんでした。\r\n"},
  };
  WriteWork();
  WriteBytes(dir_ / "empty.csv", "\r\n\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteBytes(dir_ / "case.mgp", c.settings);
    WriteBytes(dir_ / "events.txt", "earlier");
    const ProgramRun run = Run({"--generate", "case.mgp", "--output", "events.txt"});
    EXPECT_EQ(run.exit_status, c.status);
    std::string expected = Out(c.message);
    for (std::size_t at = expected.find("\r\n"); at != std::string::npos;
         at = expected.find("\r\n", at + std::string(kNewline).size())) {
      expected.replace(at, 2, kNewline);
    }
    EXPECT_THAT(run.err, HasSubstr(expected));
    EXPECT_THAT(run.out, IsEmpty());
    EXPECT_EQ(ReadBytes(dir_ / "events.txt"), "earlier");
  }
}

TEST_P(CommandWithoutWindow, ASettingsFileThatCannotBeReadIsAWarningNamingIt) {
  const ProgramRun run = Run({"--generate", "absent.mgp", "--output", "events.txt"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.err, HasSubstr(Out(u"設定ファイルを読み込めませんでした。")));
  EXPECT_THAT(run.err, HasSubstr("absent.mgp"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "events.txt"));
}

TEST_P(CommandWithoutWindow, UsageErrorsEndWithStatusTwoAndWriteNothing) {
  WriteWork();
  const std::vector<std::vector<std::string>> cases = {
      {"--generate"},
      {"--generate", "--output", "events.txt"},
      {"--generate", "work.mgp", "--output"},
      {"--generate", "work.mgp", "--generate", "work.mgp"},
      {"--generate", "work.mgp", "data.csv"},
      {"--generate", "work.mgp", "--unknown"},
      {"--generate=", "--output", "events.txt"},
      {"--generate", "work.mgp", "--encoding", "sjis"},
      {"--generate", "work.mgp", "--encoding"},
      // Without --generate, with no display at all: the usage error all the same.
      {"--frobnicate"},
      {"a.mgp", "b.mgp"},
      {"--output", "events.txt"},
      {"--encoding", "utf-8"},
      {"-platform", "xcb", "--frobnicate"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    const ProgramRun run = Run(args);
    EXPECT_EQ(run.exit_status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr(GetParam() + " --help"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "events.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "tmp.txt"));
  }
}

TEST_P(CommandWithoutWindow, HelpAndVersionInJapaneseAndEnglish) {
  const ProgramRun help = Run({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_THAT(help.out, HasSubstr(Out(u"使い方")));
  EXPECT_THAT(help.out, HasSubstr("Usage"));
  EXPECT_THAT(help.out, HasSubstr("--generate"));
  EXPECT_EQ(Run({"-h"}).out, help.out);

  const ProgramRun version = Run({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_THAT(version.out, HasSubstr(Out(u"もぐらっぱ ") + MOGURAPPA_EXPECTED_VERSION));
  EXPECT_THAT(version.out, HasSubstr(std::string("mogurappa ") + MOGURAPPA_EXPECTED_VERSION));
}

// Without --output: tmp.txt where the window writes it, beside a copy that may write there.
TEST_P(CommandWithoutWindow, WritesTmpTxtBesideACopyOfTheProgram) {
  WriteWork();
  std::filesystem::create_directory(dir_ / "copy");
  const std::filesystem::path copy = dir_ / "copy" / program_.filename();
  std::filesystem::copy_file(program_, copy);
  // Libraries a Windows program finds beside itself go with it.
  for (const auto& entry : std::filesystem::directory_iterator(program_.parent_path())) {
    if (entry.path().extension() == ".dll") {
      std::filesystem::copy_file(entry.path(), dir_ / "copy" / entry.path().filename());
    }
  }
  program_ = copy;
  const ProgramRun run = Run({"--generate", "work.mgp"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir_ / "copy" / "tmp.txt"), kEventsAsWritten);
  EXPECT_THAT(run.out, HasSubstr("tmp.txt"));
}

#ifndef _WIN32
// The viewer is the desktop's opener, found on PATH; here a script that records its arguments.
TEST_P(CommandWithoutWindow, OpensTheViewerOnlyWithOpenAndReportsItsFailure) {
  WriteWork();
  std::filesystem::create_directory(dir_ / "bin");
  const std::filesystem::path opener = dir_ / "bin" / "xdg-open";
  const std::filesystem::path record = dir_ / "opened";
  const auto write_opener = [&](int status) {
    WriteBytes(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record.native() + "'\nexit " +
                           std::to_string(status) + "\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  };
  const std::string path = "PATH=" + (dir_ / "bin").native() + ":/usr/bin:/bin";
  write_opener(0);

  EXPECT_EQ(Run({"--generate", "work.mgp", "--output", "events.txt"}, {path}).exit_status, 0);
  EXPECT_FALSE(std::filesystem::exists(record));

  EXPECT_EQ(Run({"--generate", "work.mgp", "--output", "events.txt", "--open"}, {path}).exit_status,
            0);
  EXPECT_EQ(ReadBytes(record), (dir_ / "events.txt").native() + "\n");

  write_opener(3);
  const ProgramRun failed =
      Run({"--generate", "work.mgp", "--output", "events.txt", "--open"}, {path});
  EXPECT_EQ(failed.exit_status, 2);
  EXPECT_THAT(failed.err, HasSubstr(Out(u"想定外エラー。残念。")));
  EXPECT_THAT(failed.err, HasSubstr((dir_ / "events.txt").native()));
  // The path comes first, before the viewer is tried.
  EXPECT_THAT(failed.out, HasSubstr("events.txt"));
}

// Without a desktop the opener runs the editor itself, until the editor is closed: the command
// does not wait for that, nor does a script that reads its standard output.
TEST_P(CommandWithoutWindow, OpenDoesNotWaitForTheEditor) {
  WriteWork();
  std::filesystem::create_directory(dir_ / "bin");
  const std::filesystem::path opener = dir_ / "bin" / "xdg-open";
  const std::filesystem::path pid_file = dir_ / "editor.pid";
  WriteBytes(opener, "#!/bin/sh\necho $$ > '" + pid_file.native() + "'\nexec sleep 30\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun run = Run({"--generate", "work.mgp", "--output", "events.txt", "--open"},
                             {"PATH=" + (dir_ / "bin").native() + ":/usr/bin:/bin"});
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("events.txt"));
  // Far less than the opener's 30 seconds: this checks that it was not waited for, not a speed.
  EXPECT_LT(seconds.count(), 20) << "the command waited for the editor";
  // The stand-in editor is this test's to stop.
  const pid_t editor = static_cast<pid_t>(std::stol(ReadBytes(pid_file)));
  EXPECT_EQ(::kill(editor, SIGTERM), 0);
}
#endif

// The console program has no window to open a file in, nor to open with no arguments.
TEST(ConsoleProgram, NeedsACommand) {
  TempDir dir;
  WriteBytes(dir / "work.mgp", "1\r\n\r\nTrue\r\nFalse\r\n#1#\r\n");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"work.mgp"}, {"--", "--generate"}}) {
    const ProgramRun run = test_support::RunProgram(Program("mogurappa-cli"), args, dir.path(),
                                                    ProgramEnvironment{{"DISPLAY"}, {}});
    EXPECT_EQ(run.exit_status, 2) << args.size();
    EXPECT_THAT(run.err, HasSubstr("--generate")) << args.size();
    EXPECT_THAT(run.err, HasSubstr("mogurappa-cli --help")) << args.size();
    EXPECT_THAT(run.out, IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandWithoutWindow, ::testing::ValuesIn(Programs()),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace mogurappa
