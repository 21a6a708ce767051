// SPDX-License-Identifier: MIT
#include "settings/settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "settings/settings_commands.h"
#include "support/fake_settings_window.h"
#include "support/printing.h"
#include "support/temp_dir.h"
#include "support/utf16_file.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "support/file_size_limit.h"
#endif

namespace mogurappa {
namespace {

using test_support::FakeSettingsWindow;
using test_support::ReadBytes;
using test_support::ShownMessage;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using test_support::PathText;

// Checks saving and loading of the settings file, and TruthValue, which judges single option
// lines. Most tests queue dialog answers in a fake window, call SaveSettings or LoadSettings, and
// compare the bytes on disk, the window's fields and the messages shown. The file holds start
// number, CSV path, comma, tab and then the template, which takes the remaining lines. Saving
// writes code page 932 with CR LF, while loading also takes UTF-8 and LF or CR line ends. Both
// commands share the chooser dlgMain, so the last choice and the flags carry over from one dialog
// to the next.
TEST(SaveSettings, WritesTheStateAsFiveCodePage932Lines) {
  TempDir dir;
  FakeSettingsWindow window;
  window.start_number = u"12";
  window.csv_path = u"C:\\データ\\一覧.csv";
  window.comma = false;
  window.tab = true;
  window.event_template = u"名前=#1#\r\n\t値=#2#";
  window.dialogs.answers.push_back(PathText(dir / "a.mgp"));
  SaveSettings(window);
  EXPECT_EQ(ReadBytes(dir / "a.mgp"),
            "12\r\n"
            "C:\\\x83\x66\x81\x5b\x83\x5e\\\x88\xea\x97\x97.csv\r\n"
            "False\r\n"
            "True\r\n"
            "\x96\xbc\x91\x4f=#1#\r\n"
            "\t\x92\x6c=#2#\r\n");
  EXPECT_THAT(window.message_service.shown, IsEmpty());
  ASSERT_EQ(window.dialogs.requests.size(), 1u);
  const FileDialogRequest& request = window.dialogs.requests[0];
  EXPECT_EQ(request.kind, FileDialogKind::kSave);
  EXPECT_EQ(request.title, u"保存するファイルを指定してください。");
  EXPECT_EQ(request.filter, u"設定ファイル(*.mgp)|*.mgp");
  EXPECT_EQ(request.flags, 0u);
  EXPECT_THAT(dir.Entries(), ElementsAre("a.mgp"));
}

// Code page 932 cannot hold every character: the user is asked first, and a path that would
// lose one is named first, since the CSV would not be found again.
TEST(SaveSettings, AsksBeforeCharactersAreLostNamingThem) {
  const struct {
    const char* name;
    // The path stands before the start number here, unlike in the window's file, because its lost
    // characters are named first.
    std::u16string csv_path;
    std::u16string start_number;
    std::u16string event_template;
    std::u16string named;  // empty: no question
  } cases[] = {
      {"PathAndTemplate", u"/job/Café/data.csv", u"1", u"森鷗外=#1#", u"é 鷗"},
      {"PathFirstWhateverTheOrder", u"/森鷗外/x.csv", u"1", u"Café #1#", u"鷗 é"},
      {"EachCharacterOnce", u"", u"1", u"鷗鷗 𠮷 鷗 #1#", u"鷗 𠮷"},
      {"AtMostFive", u"", u"1", u"àáâãäåæ", u"à á â ã ä"},
      {"TheStartNumberToo", u"", u"①é", u"#1#", u"é"},
      // What code page 932 holds, or writes as its own look-alike, and "?" itself are not lost.
      {"NothingLost", u"/データ/一覧.csv", u"1", u"髙①～〜−?#1#", u""},
  };
  for (const auto& c : cases) {
    // Both answers are tried even where no question is expected: with "no" preset, the file must
    // still be written, which shows that nobody was asked.
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (yes ? ", yes" : ", no"));
      TempDir dir;
      FakeSettingsWindow window;
      window.csv_path = c.csv_path;
      window.start_number = c.start_number;
      window.event_template = c.event_template;
      window.message_service.answer_yes = yes;
      window.dialogs.answers.push_back(PathText(dir / "a.mgp"));
      SaveSettings(window);
      if (c.named.empty()) {
        EXPECT_THAT(window.message_service.shown, IsEmpty());
        EXPECT_THAT(dir.Entries(), ElementsAre("a.mgp"));
        continue;
      }
      // The order is that of first appearance, path before template, and repeats are dropped: "鷗鷗
      // 𠮷 鷗 #1#" names 鷗 and 𠮷 once each. Of the seven letters in "àáâãäåæ" only the first five
      // are named.
      EXPECT_THAT(window.message_service.shown,
                  ElementsAre(ShownMessage{MessageKind::kQuestion,
                                           u"次の文字は設定ファイルに保存できず「?」になります：" +
                                               c.named + u"。保存しますか？"}));
      if (yes) {
        EXPECT_THAT(dir.Entries(), ElementsAre("a.mgp"));
      } else {
        EXPECT_THAT(dir.Entries(), IsEmpty());
      }
    }
  }
}

TEST(SaveSettings, EmptyTemplateStillGivesAFifthLine) {
  TempDir dir;
  FakeSettingsWindow window;
  window.dialogs.answers.push_back(PathText(dir / "noext"));
  SaveSettings(window);
  // The fake window's defaults, with one blank line for the missing path and one for the empty
  // template. The chosen name is used as it is: no suffix is added to "noext" when the file is
  // written.
  EXPECT_EQ(ReadBytes(dir / "noext"), "9000\r\n\r\nTrue\r\nFalse\r\n\r\n");
}

// What a Linux input method typed keeps its meaning in the file and comes back as the code
// page's own character, which looks the same.
TEST(SaveSettings, LookAlikesAreSavedAsTheCharactersTheyStandFor) {
  TempDir dir;
  FakeSettingsWindow window;
  // U+00A5 is the yen sign, which is written as byte 5C, the backslash. In the template U+301C
  // becomes 81 60 and U+2212 becomes 81 7C.
  window.csv_path = u"\u00a5data.csv";
  window.event_template = u"10\u301c20\u2212";
  window.dialogs.answers.push_back(PathText(dir / "a.mgp"));
  SaveSettings(window);
  // The literal is split before "20" because a hex escape takes every hex digit that follows, so
  // \x60 and 20 would run together.
  EXPECT_EQ(ReadBytes(dir / "a.mgp"),
            "9000\r\n\\data.csv\r\nTrue\r\nFalse\r\n10\x81\x60"
            "20\x81\x7c\r\n");
  window.dialogs.answers.push_back(PathText(dir / "a.mgp"));
  LoadSettings(window);
  // Not the code points that were typed: 81 60 is read as U+FF5E and 81 7C as U+FF0D, so a saved
  // and reloaded template may differ from the original.
  EXPECT_EQ(window.event_template, u"10～20－");
  EXPECT_THAT(window.message_service.shown, IsEmpty());
}

TEST(SaveSettings, CancelWritesNothing) {
  TempDir dir;
  FakeSettingsWindow window;
  // An empty optional stands for a cancelled dialog.
  window.dialogs.answers.push_back(std::nullopt);
  SaveSettings(window);
  EXPECT_THAT(dir.Entries(), IsEmpty());
  EXPECT_THAT(window.message_service.shown, IsEmpty());
}

TEST(SaveSettings, AFailureIsReportedAndTheOldFileStays) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.mgp");
  WriteBytes(dir / "plain", "plain");
  WriteBytes(dir / "old.mgp", "old settings");
  // One target is an existing folder, the other lies beneath a plain file, so neither can be
  // created as a file.
  for (const auto& target : {dir / "folder.mgp", dir / "plain" / "under.mgp"}) {
    FakeSettingsWindow window;
    window.dialogs.answers.push_back(PathText(target));
    SaveSettings(window);
    ASSERT_EQ(window.message_service.shown.size(), 1u) << target;
    EXPECT_EQ(window.message_service.shown[0].kind, MessageKind::kWarning);
    EXPECT_TRUE(window.message_service.shown[0].text.starts_with(
        u"設定ファイルを保存できませんでした。\r\n"));
    // The heading with its CR LF is exactly 20 UTF-16 units long, so a longer text means that a
    // reason follows it.
    EXPECT_GT(window.message_service.shown[0].text.size(), 20u);
  }
  EXPECT_EQ(ReadBytes(dir / "old.mgp"), "old settings");
  // Neither failed save may leave a partial or temporary file behind.
  EXPECT_THAT(dir.Entries(), ElementsAre("folder.mgp", "old.mgp", "plain"));
}

#ifndef _WIN32
TEST(SaveSettings, ADiskThatFillsKeepsTheOldFile) {
  TempDir dir;
  WriteBytes(dir / "old.mgp", "old settings");
  EXPECT_TRUE(test_support::RunWithFileSizeLimit(64, [&] {
    FakeSettingsWindow window;
    // The template alone takes 1000 bytes in code page 932, far over the limit of 64, so the save
    // fails while writing. Writing straight into old.mgp would already have destroyed its 12 bytes
    // by then.
    window.event_template = std::u16string(1000, u'x');
    window.dialogs.answers.push_back(PathText(dir / "old.mgp"));
    SaveSettings(window);
    return window.message_service.shown.size() == 1;
  })) << "the full disk was not reported";
  EXPECT_EQ(ReadBytes(dir / "old.mgp"), "old settings");
  // The unfinished new contents must be gone too, under whatever name they were written.
  EXPECT_THAT(dir.Entries(), ElementsAre("old.mgp"));
}
#endif

// One settings file as it lies on disk and the window expected after loading it. A line the file
// lacks leaves its control as it was, except the template: an empty file keeps "9000" and the
// comma but still empties the template.
struct LoadCase {
  const char* name;
  std::string bytes;
  // At most four characters are kept, so "123456789" gives "1234".
  std::u16string start_number;
  // Written as in the file; the test itself joins a relative path to the temporary folder before
  // comparing.
  std::u16string csv_path;
  // Comma and tab are not strict opposites: two False lines leave neither selected.
  bool comma;
  bool tab;
  // Line ends become CR LF whatever the file used, and the one that closes the last line is
  // dropped. "X\rY\r" gives "X\r\nY", while a blank last line survives: "B\r\n\r\n" gives "B\r\n".
  std::u16string event_template;
};

class LoadHandWrittenFile : public ::testing::TestWithParam<LoadCase> {};

// The window starts as "9000", no path, comma selected, and the template "before".
TEST_P(LoadHandWrittenFile, SetsTheControlsLineByLine) {
  const LoadCase& c = GetParam();
  TempDir dir;
  WriteBytes(dir / "in.mgp", c.bytes);
  FakeSettingsWindow window;
  // A value that differs from the expected ones, so that a template emptied by a short file can be
  // told from one left alone.
  window.event_template = u"before";
  window.dialogs.answers.push_back(PathText(dir / "in.mgp"));
  LoadSettings(window);
  EXPECT_THAT(window.message_service.shown, IsEmpty());
  EXPECT_EQ(window.start_number, c.start_number);
  // A relative path names a file beside the settings file (a test of its own has that rule).
  EXPECT_EQ(window.csv_path, c.csv_path.empty()
                                 ? u""
                                 : PathText((dir / PathFromUtf16(c.csv_path)).lexically_normal()));
  EXPECT_EQ(window.comma, c.comma);
  EXPECT_EQ(window.tab, c.tab);
  EXPECT_EQ(window.event_template, c.event_template);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadHandWrittenFile,
    ::testing::Values(
        LoadCase{"EmptyFileEmptiesOnlyTheTemplate", "", u"9000", u"", true, false, u""},
        LoadCase{"ThreeLines", "1\r\n/no/such.csv\r\nFalse\r\n", u"1", u"/no/such.csv", false,
                 false, u""},
        LoadCase{"ThreeLinesTrueClearsTab", "1\r\np\r\nTRUE", u"1", u"p", true, false, u""},
        LoadCase{"FourLines", "1\r\np\r\nfalse\r\ntrue\r\n", u"1", u"p", false, true, u""},
        LoadCase{"FalseTwiceLeavesNeither", "1\r\np\r\nFalse\r\nFALSE\r\nA\r\n", u"1", u"p", false,
                 false, u"A"},
        LoadCase{"NumbersAreTruthValues", "1\r\np\r\n0\r\n-1\r\nA\r\n", u"1", u"p", false, true,
                 u"A"},
        LoadCase{"FractionIsTrue", "1\r\np\r\n2.5\r\n0\r\nA\r\n", u"1", u"p", true, false, u"A"},
        LoadCase{"OneAndZero", "1\r\np\r\n1\r\n0.0\r\n", u"1", u"p", true, false, u""},
        LoadCase{"LongFirstLineIsCut", "123456789\r\n\r\nTrue\r\nFalse\r\n", u"1234", u"", true,
                 false, u""},
        LoadCase{"TemplateKeepsItsLines", "0\r\n\r\nTrue\r\nFalse\r\nA\r\n\r\nB\r\n\r\n", u"0", u"",
                 true, false, u"A\r\n\r\nB\r\n"},
        LoadCase{"LoneCrEndsLines", "7\rq\rTrue\rFalse\rX\rY\r", u"7", u"q", true, false,
                 u"X\r\nY"},
        LoadCase{"InvalidBytesBecomeReplacementCharacters", "\xfc\r\n\r\nTrue\r\nFalse\r\n\x82",
                 u"\uFFFD", u"", true, false, u"\uFFFD"},
        // A lead byte without its trail byte, and lead bytes of no character: each offending
        // byte is one U+FFFD, and the byte after it is read as itself.
        LoadCase{"InvalidBytesInEveryLine",
                 "\x81\x7f"
                 "1\r\n\x85\\\x85\x40.csv\r\nTrue\r\nFalse\r\n\xeb\xeb\x40\r\n\x82\r\n",
                 u"\uFFFD\x7f"
                 u"1",
                 u"\uFFFD\\\uFFFD@.csv", true, false, u"\uFFFD\uFFFD@\r\n\uFFFD"}),
    test_support::CaseName());

// Settings files written in another editor: UTF-8 with or without the mark, UTF-16 with it, LF
// line ends or a mix of line ends.
INSTANTIATE_TEST_SUITE_P(
    Editors, LoadHandWrittenFile,
    ::testing::Values(
        LoadCase{"LfLineEnds", "100\n/x.csv\nTrue\nFalse\n\x96\xbc\x91\x4f=#1#\nB\n", u"100",
                 u"/x.csv", true, false, u"名前=#1#\r\nB"},
        LoadCase{"Utf8WithCrLf", "1\r\n\r\nFalse\r\nTrue\r\n\xE5\x90\x8D\xE5\x89\x8D=#1#\r\n", u"1",
                 u"", false, true, u"名前=#1#"},
        LoadCase{"Utf8WithLf", "1\n\nFalse\nTrue\n\xE2\x91\xA0\n", u"1", u"", false, true, u"①"},
        LoadCase{"MarkIsNoPartOfTheStartNumber",
                 "\xEF\xBB\xBF"
                 "1\r\n\r\nTrue\r\nFalse\r\nx\r\n",
                 u"1", u"", true, false, u"x"},
        LoadCase{"MarkWithLf",
                 "\xEF\xBB\xBF"
                 "2\n\nTrue\nFalse\n\xE9\xAB\x99\n",
                 u"2", u"", true, false, u"髙"},
        LoadCase{"MixedLineEnds", "1\r\n\nTrue\rFalse\r\nA\nB\r\n", u"1", u"", true, false,
                 u"A\r\nB"},
        LoadCase{"Utf8OfTwoByteCharacters", "1\n\nTrue\nFalse\nM\xC3\xBCller\xC3\x97#1#\n", u"1",
                 u"", true, false, u"Müller×#1#"},
        LoadCase{"Utf16LittleEndian", test_support::Utf16File(u"3\r\n\r\nFalse\r\nTrue\r\n𠮷\r\n"),
                 u"3", u"", false, true, u"𠮷"},
        LoadCase{"Utf16BigEndian", test_support::Utf16File(u"4\n\nTrue\nFalse\nx\ny\n", true), u"4",
                 u"", true, false, u"x\r\ny"}),
    test_support::CaseName());

// A CSV path written by hand is often relative, meaning the CSV beside the settings file, which
// may be opened from anywhere: a file manager starts the program in / or the home folder.
TEST(LoadSettings, ARelativeCsvPathIsTakenFromTheSettingsFilesFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir / "job");
  const std::u16string job = PathText(dir / "job");
  const std::u16string top = PathText(dir.path());
#ifdef _WIN32
  // The joined path comes back with the platform's own separator, so "sjis/data.csv" is expected
  // with a backslash on Windows.
  const std::u16string sep = u"\\";
  const std::u16string absolute = u"C:\\data\\x.csv";
#else
  const std::u16string sep = u"/";
  const std::u16string absolute = u"/data/x.csv";
#endif
  const struct {
    std::string line;
    // An empty line stays empty instead of turning into the folder itself, and an absolute path is
    // left as it is.
    std::u16string csv_path;
  } cases[] = {
      {"data.csv", job + sep + u"data.csv"},
      {"sjis/data.csv", job + sep + u"sjis" + sep + u"data.csv"},
      {"../up.csv", top + sep + u"up.csv"},
      {"./a/../b.csv", job + sep + u"b.csv"},
      {Utf16ToUtf8(absolute), absolute},
      {"", u""},
  };
  // The CSV files and the folders "a" and "sjis" are never created, so the path must be worked out
  // from its text: "./a/../b.csv" becomes b.csv in the job folder.
  for (const auto& c : cases) {
    WriteBytes(dir / "job" / "rel.mgp", "1\r\n" + c.line + "\r\nTrue\r\nFalse\r\n#1#\r\n");
    FakeSettingsWindow window;
    window.dialogs.answers.push_back(PathText(dir / "job" / "rel.mgp"));
    LoadSettings(window);
    EXPECT_EQ(window.csv_path, c.csv_path) << c.line;
  }
}

TEST(LoadSettings, AskedWithItsTitleFilterAndFlags) {
  TempDir dir;
  FakeSettingsWindow window;
  window.dialogs.answers.push_back(std::nullopt);
  window.event_template = u"kept";
  LoadSettings(window);
  ASSERT_EQ(window.dialogs.requests.size(), 1u);
  const FileDialogRequest& request = window.dialogs.requests[0];
  EXPECT_EQ(request.kind, FileDialogKind::kOpen);
  EXPECT_EQ(request.title, u"設定ファイルを選択してください。");
  EXPECT_EQ(request.filter, u"設定ファイル(*.mgp)|*.mgp");
  EXPECT_EQ(request.flags, kFileMustExist | kPathMustExist);
  EXPECT_EQ(window.event_template, u"kept");
}

TEST(LoadSettings, WhatIsNoFileChangesNothingSilently) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.mgp");
  std::vector<std::filesystem::path> paths = {dir / "missing.mgp", dir / "folder.mgp"};
#ifndef _WIN32
  // Opening a FIFO to read normally blocks until a writer appears, and there is none here, so a
  // load that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo((dir / "fifo.mgp").c_str(), 0600), 0);
  paths.push_back(dir / "fifo.mgp");
  // Reading a device like this one would never end.
  std::filesystem::create_symlink("/dev/zero", dir / "zero.mgp");
  // A symbolic link, so the kind of file has to be judged by the link's target and not by the
  // link.
  paths.push_back(dir / "zero.mgp");
#endif
  for (const auto& name : paths) {
    FakeSettingsWindow window;
    window.event_template = u"kept";
    window.dialogs.answers.push_back(PathText(name));
    LoadSettings(window);
    // Such a choice ends like a cancelled dialog: the template is not even emptied, as it would be
    // by an empty file.
    EXPECT_EQ(window.event_template, u"kept") << name;
    EXPECT_THAT(window.message_service.shown, IsEmpty()) << name;
  }
}

TEST(LoadSettings, ABadOptionLineIsReportedAndChangesNothing) {
  struct Case {
    std::string bytes;
    // The number in the message, counted from 1: "3" is the comma line and "4" the tab line.
    std::u16string line;
  };
  // A present but empty option line is an error, unlike a missing one, which is allowed. "nan" and
  // the unfinished exponent "1e" do not count as numbers.
  const Case cases[] = {{"1\r\np\r\nyes\r\nFalse\r\nT\r\n", u"3"},
                        {"1\r\np\r\nTrue\r\n\r\nT\r\n", u"4"},
                        {"1\r\np\r\nTrue\r\nnan\r\n", u"4"},
                        {"1\r\np\r\n1e\r\n", u"3"},
                        // A lead byte at the end of a truth word makes it no truth word.
                        {"1\r\np\r\nTrue\x82\r\nFalse\r\n", u"3"}};
  TempDir dir;
  for (const Case& c : cases) {
    WriteBytes(dir / "bad.mgp", c.bytes);
    FakeSettingsWindow window;
    window.event_template = u"kept";
    window.dialogs.answers.push_back(PathText(dir / "bad.mgp"));
    LoadSettings(window);
    EXPECT_THAT(window.message_service.shown,
                ElementsAre(ShownMessage{MessageKind::kWarning,
                                         u"設定ファイルを読み込めませんでした。\r\n" + c.line +
                                             u"行目がTrue、Falseまたは数値ではありません。"}));
    EXPECT_EQ(window.start_number, u"9000");
    EXPECT_EQ(window.csv_path, u"");
    EXPECT_TRUE(window.comma);
    EXPECT_FALSE(window.tab);
    EXPECT_EQ(window.event_template, u"kept");
  }
}

TEST(LoadSettings, TheChooserOffersTheNameChosenLast) {
  TempDir dir;
  FakeSettingsWindow window;
  window.dialogs.answers = {PathText(dir / "s.mgp"), PathText(dir / "s.mgp"), std::nullopt};
  SaveSettings(window);
  LoadSettings(window);
  SaveSettings(window);
  ASSERT_EQ(window.dialogs.requests.size(), 3u);
  EXPECT_EQ(window.dialogs.requests[0].initial_name, u"");
  EXPECT_EQ(window.dialogs.requests[1].initial_name, PathText(dir / "s.mgp"));
  EXPECT_EQ(window.dialogs.requests[2].initial_name, PathText(dir / "s.mgp"));
  // The flags the open command added stay set.
  EXPECT_EQ(window.dialogs.requests[2].flags, kFileMustExist | kPathMustExist);
}

// The suffix is what follows the last dot of the file name, and it is replaced unless it is mgp in
// any case: "a.b.csv" gives "a.b.mgp". A dot in a folder name does not count, nor does one that
// begins the name, so "/d.x/noext" and "/d/.hidden" have .mgp appended. The backslash separates
// folders on every platform, as the "C:\\d.x" row shows.
TEST(SaveSettings, OffersTheLastChoiceAsASettingsFileName) {
  struct Case {
    std::u16string last;
    std::u16string offered;
  };
  // The last choice is often the CSV file: offering it as it stands invites replacing it.
  const Case cases[] = {
      {u"/d/victim.csv", u"/d/victim.mgp"}, {u"/d/s.mgp", u"/d/s.mgp"},
      {u"/d/S.MGP", u"/d/S.MGP"},           {u"/d/noext", u"/d/noext.mgp"},
      {u"/d/a.b.csv", u"/d/a.b.mgp"},       {u"/d/ends.", u"/d/ends.mgp"},
      {u"/d.x/noext", u"/d.x/noext.mgp"},   {u"C:\\d.x\\一覧.csv", u"C:\\d.x\\一覧.mgp"},
      {u"/d/.hidden", u"/d/.hidden.mgp"},   {u"/d/x.mgp.csv", u"/d/x.mgp.mgp"}};
  for (const Case& c : cases) {
    FakeSettingsWindow window;
    // The second dialog is cancelled, so nothing is written to these paths, which need not exist.
    window.dialogs.answers = {c.last, std::nullopt};
    // Called directly on the chooser, which sets the last choice without loading a settings file.
    window.dlgMain().ShowOpen();
    SaveSettings(window);
    ASSERT_EQ(window.dialogs.requests.size(), 2u);
    EXPECT_EQ(window.dialogs.requests[1].initial_name, c.offered);
    EXPECT_EQ(window.dialogs.requests[1].default_suffix, u"mgp");
    // Cancelling keeps the last choice, so an open dialog still offers that file.
    EXPECT_EQ(window.dlgMain().file_name(), c.last);
  }
}

struct TruthCase {
  const char* name;
  std::u16string line;
  // Empty when the line is neither a truth word nor a number, which loading reports as an error;
  // that is different from false.
  std::optional<bool> value;
};

class TruthValues : public ::testing::TestWithParam<TruthCase> {};

TEST_P(TruthValues, AreWordsInAnyCaseOrNumbers) {
  EXPECT_EQ(TruthValue(GetParam().line), GetParam().value);
}

// Spaces are allowed around a number but not around a word: " 1 " is true, "True " is nothing. Any
// number other than zero is true, so "-0" is false, and "1e999" is true although it is too large
// for a double. The word "inf" is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Lines, TruthValues,
    ::testing::Values(TruthCase{"True", u"True", true}, TruthCase{"Upper", u"TRUE", true},
                      TruthCase{"Mixed", u"tRuE", true}, TruthCase{"False", u"false", false},
                      TruthCase{"Zero", u"0", false}, TruthCase{"ZeroPointZero", u"0.0", false},
                      TruthCase{"MinusZero", u"-0", false}, TruthCase{"One", u"1", true},
                      TruthCase{"MinusOne", u"-1", true}, TruthCase{"Fraction", u"2.5", true},
                      TruthCase{"Exponent", u"1E3", true}, TruthCase{"Spaces", u" 1 ", true},
                      TruthCase{"Plus", u"+1", true}, TruthCase{"Yes", u"yes", std::nullopt},
                      TruthCase{"Empty", u"", std::nullopt},
                      TruthCase{"TrueWithSpace", u"True ", std::nullopt},
                      TruthCase{"FullwidthDigit", u"１", std::nullopt},
                      TruthCase{"Infinity", u"inf", std::nullopt},
                      TruthCase{"TwoSigns", u"+-1", std::nullopt},
                      TruthCase{"Huge", u"1e999", true}),
    test_support::CaseName());

}  // namespace
}  // namespace mogurappa
