// SPDX-License-Identifier: MIT

// Saving and loading through the window itself, so that what the window's controls keep is part
// of the round trip.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include "platform/unicode.h"
#include "support/fake_services.h"
#include "support/printing.h"
#include "support/temp_dir.h"
#include "ui/form1.h"

namespace mogurappa {
namespace {

using test_support::FakeFileDialogs;
using test_support::FakeMessages;
using test_support::FakeOutputFolder;
using test_support::FakeViewer;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::IsEmpty;

// Everything one window needs from outside, faked. A test keeps its Services alive alongside the
// window, declared first and so destroyed last, and talks to the window through it: answers go
// into dialogs, warnings come out of messages.
struct Services {
  explicit Services(const std::filesystem::path& folder) : output_folder(folder) {}
  WindowServices window() { return {messages, dialogs, viewer, output_folder}; }
  FakeMessages messages;
  FakeFileDialogs dialogs;
  FakeViewer viewer;
  FakeOutputFolder output_folder;
};

// Looks the button up by its Qt object name at run time, so renaming cmdSave or cmdLoad in the
// window still compiles but breaks these tests.
void Click(Form1& window, const char* name) {
  QTest::mouseClick(window.findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
}

struct RoundTripCase {
  const char* name;
  std::u16string event_template;
  bool comma;
  bool tab;
  // Kept apart from event_template because line breaks are normalised on the way: "A\rB" goes in
  // and "A\r\nB" comes back.
  std::u16string loaded_template;
};

class SettingsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// A full path, as the window holds one.
#ifdef _WIN32
constexpr char16_t kCsvPath[] = u"C:\\データ\\一覧.csv";
#else
constexpr char16_t kCsvPath[] = u"/データ/一覧.csv";
#endif

TEST_P(SettingsRoundTrip, GivesBackTheSavedState) {
  const RoundTripCase& c = GetParam();
  TempDir dir;
  const std::u16string path = Utf8ToUtf16((dir / "state.mgp").string());
  Services saving(dir.path());
  Form1 saved(saving.window());
  saved.SetStartNumberText(u"0042");
  // The test creates no file here; the path has to travel as plain text without any warning.
  saved.SetCsvPath(kCsvPath);
  saved.SetTemplateText(c.event_template);
  saved.SetCommaSelected(c.comma);
  saved.SetTabSelected(c.tab);
  // Queued before the click, because mouseClick delivers its events before it returns and the
  // dialog needs its answer by then.
  saving.dialogs.answers.push_back(path);
  Click(saved, "cmdSave");

  // A second window with its own services shares only the file with the first, so matching values
  // must have come through it.
  Services loading(dir.path());
  Form1 loaded(loading.window());
  loading.dialogs.answers.push_back(path);
  Click(loaded, "cmdLoad");
  EXPECT_THAT(saving.messages.shown, IsEmpty());
  EXPECT_THAT(loading.messages.shown, IsEmpty());
  // The leading zeros show that the start number is kept as text; as a number it would come back
  // as 42.
  EXPECT_EQ(loaded.StartNumberText(), u"0042");
  EXPECT_EQ(loaded.CsvPath(), kCsvPath);
  EXPECT_EQ(loaded.CommaSelected(), saved.CommaSelected());
  EXPECT_EQ(loaded.TabSelected(), saved.TabSelected());
  EXPECT_EQ(loaded.TemplateText(), c.loaded_template);
}

// The first seven rows vary the template with comma selected; the last two vary the options.
// OneLine and FinalLineBreak differ only in the closing line break, which must survive.
INSTANTIATE_TEST_SUITE_P(
    States, SettingsRoundTrip,
    ::testing::Values(
        RoundTripCase{"OneLine", u"A=#1#", true, false, u"A=#1#"},
        RoundTripCase{"FinalLineBreak", u"A=#1#\r\n", true, false, u"A=#1#\r\n"},
        RoundTripCase{"Empty", u"", true, false, u""},
        RoundTripCase{"EmptyLinesInside", u"A\r\n\r\n\r\nB", true, false, u"A\r\n\r\n\r\nB"},
        RoundTripCase{"Tabs", u"\tA=#1#\t\r\n\t\tB", true, false, u"\tA=#1#\t\r\n\t\tB"},
        RoundTripCase{"Japanese", u"名前＝＃１＃　#1#\r\n①～－髙ｱ\\", true, false,
                      u"名前＝＃１＃　#1#\r\n①～－髙ｱ\\"},
        RoundTripCase{"LoneCrComesBackAsALineBreak", u"A\rB", true, false, u"A\r\nB"},
        RoundTripCase{"TabOption", u"#1#", false, true, u"#1#"},
        RoundTripCase{"NeitherOption", u"#1#", false, false, u"#1#"}),
    test_support::CaseName());

TEST(SettingsLoadIntoTheWindow, ABadFileLeavesEveryControlAsItWas) {
  TempDir dir;
  // The third line, "yes", is the bad one. The two before it differ from the window's values, so a
  // load that applied lines as it read them would leave 12 and /x.csv behind.
  WriteBytes(dir / "bad.mgp", "12\r\n/x.csv\r\nyes\r\nTrue\r\nT\r\n");
  Services services(dir.path());
  Form1 window(services.window());
  window.SetTemplateText(u"mine");
  window.SetTabSelected(true);
  services.dialogs.answers.push_back(Utf8ToUtf16((dir / "bad.mgp").string()));
  Click(window, "cmdLoad");
  // Stops the test here if nothing was shown, since the next line reads the first element.
  ASSERT_EQ(services.messages.shown.size(), 1u);
  EXPECT_EQ(services.messages.shown[0].kind, MessageKind::kWarning);
  EXPECT_EQ(window.StartNumberText(), u"9000");
  EXPECT_EQ(window.CsvPath(), u"");
  EXPECT_FALSE(window.CommaSelected());
  EXPECT_TRUE(window.TabSelected());
  EXPECT_EQ(window.TemplateText(), u"mine");
}

TEST(SettingsLoadIntoTheWindow, FalseTwiceClearsBothOptionButtons) {
  TempDir dir;
  // The empty second line is an empty CSV path, which is accepted.
  WriteBytes(dir / "s.mgp", "1\r\n\r\nFalse\r\nFalse\r\n#1#\r\n");
  Services services(dir.path());
  Form1 window(services.window());
  services.dialogs.answers.push_back(Utf8ToUtf16((dir / "s.mgp").string()));
  Click(window, "cmdLoad");
  EXPECT_FALSE(window.CommaSelected());
  EXPECT_FALSE(window.TabSelected());
  // An untouched window holds 9000, so 1 proves that the file was applied and the cleared options
  // are not just leftovers.
  EXPECT_EQ(window.StartNumberText(), u"1");
}

}  // namespace
}  // namespace mogurappa
