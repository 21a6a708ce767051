// SPDX-License-Identifier: MIT

// The command line that starts Notepad: the output path must reach it as one argument, whatever
// spaces, Japanese characters or backslashes it holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
// shellapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>
#include <vector>

#include "platform/notepad_viewer.h"
#include "platform/system_reason.h"
#include "support/printing.h"

namespace mogurappa {
namespace {

// The arguments as the started program's C runtime would see them.
std::vector<std::u16string> ParseCommandLine(const std::u16string& line) {
  int count = 0;
  const std::wstring wide(line.begin(), line.end());
  wchar_t** argv = CommandLineToArgvW(wide.c_str(), &count);
  std::vector<std::u16string> args;
  for (int i = 0; i < count; ++i) args.emplace_back(argv[i], argv[i] + wcslen(argv[i]));
  LocalFree(argv);
  return args;
}

struct QuoteCase {
  const char* name;
  std::u16string argument;
  std::u16string quoted;
};

class QuoteCommandLineArgumentTest : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteCommandLineArgumentTest, GivesTheArgumentBackUnchanged) {
  const QuoteCase& c = GetParam();
  EXPECT_EQ(QuoteCommandLineArgument(c.argument), c.quoted);
  EXPECT_THAT(ParseCommandLine(u"notepad.exe " + QuoteCommandLineArgument(c.argument)),
              ::testing::ElementsAre(u"notepad.exe", c.argument));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, QuoteCommandLineArgumentTest,
    ::testing::Values(
        QuoteCase{"PlainPathStaysAsItIs", u"C:\\mogurappa\\tmp.txt", u"C:\\mogurappa\\tmp.txt"},
        QuoteCase{"SpacesAndJapanese", u"C:\\Users\\山田 太郎\\もぐらっぱ 1.0\\tmp.txt",
                  u"\"C:\\Users\\山田 太郎\\もぐらっぱ 1.0\\tmp.txt\""},
        QuoteCase{"Empty", u"", u"\"\""}, QuoteCase{"Tab", u"a\tb", u"\"a\tb\""},
        // Before the closing quote a backslash would escape it.
        QuoteCase{"TrailingBackslash", u"C:\\出力 フォルダー\\", u"\"C:\\出力 フォルダー\\\\\""},
        QuoteCase{"QuoteInside", u"a\"b", u"\"a\\\"b\""},
        QuoteCase{"BackslashesBeforeAQuote", u"a\\\\\"b", u"\"a\\\\\\\\\\\"b\""},
        QuoteCase{"BackslashesElsewhereAreLiteral", u"\\\\server\\共有 1\\x",
                  u"\"\\\\server\\共有 1\\x\""}),
    test_support::CaseName());

TEST(NotepadCommandLine, IsTheProgramAndThePathAsOneArgument) {
  EXPECT_EQ(NotepadCommandLine(u"notepad.exe", L"C:/出力 フォルダー/tmp.txt"),
            u"notepad.exe \"C:\\出力 フォルダー\\tmp.txt\"");
  EXPECT_THAT(ParseCommandLine(NotepadCommandLine(u"C:\\Program Files\\x.exe", L"C:\\a b\\t.txt")),
              ::testing::ElementsAre(u"C:\\Program Files\\x.exe", u"C:\\a b\\t.txt"));
}

// The notice names the file that was written, so that the user can open it by hand.
TEST(NotepadViewer, ANotepadThatCannotStartIsDescribedWithTheFile) {
  NotepadViewer viewer(u"C:\\mogurappa-nowhere\\notepad.exe");
  ASSERT_FALSE(viewer.OpenInViewer(L"C:/Users/山田 太郎/AppData/Local/mogurappa/tmp.txt"));
  EXPECT_EQ(viewer.error(),
            u"「C:\\Users\\山田 太郎\\AppData\\Local\\mogurappa\\tmp.txt」を開くメモ帳"
            u"「C:\\mogurappa-nowhere\\notepad.exe」を起動できませんでした（" +
                std::u16string(reason::kNotFound) + u"）");
}

}  // namespace
}  // namespace mogurappa
