// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace mogurappa {
namespace {

using Kind = CommandLine::Kind;

TEST(CommandLine, OnlyTheCommandsWithoutAWindowSkipTheWindow) {
  struct Case {
    std::vector<std::u16string> args;
    bool without_window;
  };
  const std::vector<Case> cases = {
      {{}, false},
      {{u"work.mgp"}, false},
      {{u"-platform", u"offscreen"}, false},
      {{u"--open"}, false},
      {{u"--generate", u"a.mgp"}, true},
      {{u"--generate=a.mgp"}, true},
      {{u"x.csv", u"--help"}, true},
      {{u"-h"}, true},
      {{u"--version"}, true},
      // After "--" every word is a file, even one that looks like an option.
      {{u"--", u"--help"}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WantsCommandWithoutWindow(c.args), c.without_window) << c.args.size();
  }
}

TEST(CommandLine, ParsesTheWindowsFileAndTheGenerateCommand) {
  CommandLine line = ParseCommandLine({u"--", u"-odd name.csv"});
  EXPECT_EQ(line.kind, Kind::kWindow);
  EXPECT_EQ(line.files, std::vector<std::u16string>{u"-odd name.csv"});

  line = ParseCommandLine({u"--open", u"--generate", u"設定.mgp", u"--output=出力.txt"});
  EXPECT_EQ(line.kind, Kind::kGenerate);
  EXPECT_EQ(line.settings, u"設定.mgp");
  EXPECT_EQ(line.output, u"出力.txt");
  EXPECT_TRUE(line.open);

  line = ParseCommandLine({u"--generate", u"a.mgp"});
  EXPECT_EQ(line.output, u"");
  EXPECT_FALSE(line.open);

  // Help is shown whatever else is asked.
  EXPECT_EQ(ParseCommandLine({u"--generate", u"a.mgp", u"--help"}).kind, Kind::kHelp);
  EXPECT_EQ(ParseCommandLine({u"--version"}).kind, Kind::kVersion);
}

TEST(CommandLine, RefusesWhatItCannotMeanWithBothLanguages) {
  const std::vector<std::vector<std::u16string>> cases = {
      {u"a.csv", u"b.csv"},     // the window opens one file
      {u"--output", u"x.txt"},  // output without a command
      {u"--open"},
      {u"--bogus"},
      {u"--generate"},
      {u"--generate", u"--open"},  // an option is no file name
      {u"--generate=", u"x"},
      {u"--generate", u"a.mgp", u"--output", u"x", u"--output", u"y"},
      {u"--generate", u"a.mgp", u"b.mgp"},
  };
  for (const auto& args : cases) {
    const CommandLine line = ParseCommandLine(args);
    EXPECT_EQ(line.kind, Kind::kUsageError) << args.size();
    EXPECT_NE(line.error.find(u"mogurappa: "), std::u16string::npos);
    // Japanese first, then English, each on its own line.
    EXPECT_NE(line.error.find(u"\r\nmogurappa: "), std::u16string::npos);
  }
}

// Before the window system is up, its own options are set aside so that ours can be judged.
TEST(CommandLine, TheToolkitsOptionsAreSetAsideBeforeTheDisplayIsLookedFor) {
  struct Case {
    std::vector<std::u16string> args;
    std::vector<std::u16string> kept;
  };
  const std::vector<Case> cases = {
      {{u"-platform", u"xcb", u"work.mgp"}, {u"work.mgp"}},
      {{u"--platform=offscreen", u"--frobnicate"}, {u"--frobnicate"}},
      {{u"-style", u"Fusion", u"-reverse", u"-qwindowtitle", u"t", u"x.csv"}, {u"x.csv"}},
      {{u"-display", u":1", u"--display", u":2", u"a.mgp", u"b.mgp"}, {u"a.mgp", u"b.mgp"}},
      // An option of the toolkit that takes no value, given one, is none of its own.
      {{u"-reverse=1"}, {u"-reverse=1"}},
      {{u"--output", u"x.txt"}, {u"--output", u"x.txt"}},
      // After "--" every word is a file.
      {{u"--", u"-platform", u"xcb"}, {u"--", u"-platform", u"xcb"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutToolkitOptions(c.args), c.kept) << c.args.size();
  }
}

// Columns as a console shows them: the kana, kanji and full-width forms of the usage take two.
int Columns(std::u16string_view line) {
  int columns = 0;
  for (const char16_t c : line) {
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    columns += wide ? 2 : 1;
  }
  return columns;
}

// An 80-column console wraps a line of 80 columns and then shows an empty line, so the usage
// of both programs, and what the console program says when double-clicked, keep to 79.
TEST(CommandLine, TheUsageFitsAnEightyColumnConsole) {
  for (const std::u16string name : {u"mogurappa", u"mogurappa-cli", u""}) {
    SetProgramName(name.empty() ? u"mogurappa-cli" : name);
    const std::u16string help = name.empty() ? ConsoleProgramNotice() : HelpText();
    std::size_t lines = 0;
    for (std::size_t start = 0; start < help.size();) {
      std::size_t end = help.find(u"\r\n", start);
      ASSERT_NE(end, std::u16string::npos) << "the usage ends without a line break";
      const std::u16string_view line = std::u16string_view(help).substr(start, end - start);
      EXPECT_LE(Columns(line), 79) << ::testing::PrintToString(std::u16string(line));
      start = end + 2;
      ++lines;
    }
    EXPECT_GT(lines, 8u) << ::testing::PrintToString(name);
  }
  SetProgramName(u"mogurappa");
}

}  // namespace
}  // namespace mogurappa
