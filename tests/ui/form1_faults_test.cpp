// SPDX-License-Identifier: MIT

// Every command of the window ends with its own message, whatever fails under it: a service that
// throws, memory that runs out. Nothing may reach Qt's event loop.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <new>
#include <stdexcept>

#include "platform/unicode.h"
#include "support/fake_services.h"
#include "support/printing.h"
#include "support/temp_dir.h"
#include "support/window_under_test.h"
#include "ui/form1.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>

#include "faults/repeated_file.h"
#endif

namespace mogurappa {
namespace {

using test_support::FakeFileDialogs;
using test_support::FakeMessages;
using test_support::FakeOutputFolder;
using test_support::FakeViewer;
using test_support::ShownMessage;
using test_support::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

enum class Failure { kNone, kOutOfMemory, kStdException, kOther };

void Throw(Failure failure) {
  switch (failure) {
    case Failure::kNone:
      return;
    case Failure::kOutOfMemory:
      throw std::bad_alloc();
    case Failure::kStdException:
      throw std::runtime_error("壊れた");
    case Failure::kOther:
      throw 42;
  }
}

class ThrowingDialogs : public FakeFileDialogs {
 public:
  std::optional<std::u16string> ShowFileDialog(const FileDialogRequest& request) override {
    Throw(failure);
    return FakeFileDialogs::ShowFileDialog(request);
  }
  Failure failure = Failure::kNone;
};

class ThrowingOutputFolder : public FakeOutputFolder {
 public:
  using FakeOutputFolder::FakeOutputFolder;
  std::optional<std::filesystem::path> OutputFolder() override {
    Throw(failure);
    return FakeOutputFolder::OutputFolder();
  }
  Failure failure = Failure::kNone;
};

// Throws on the first `failing` messages, then records and answers as the plain fake does.
class ThrowingMessages : public FakeMessages {
 public:
  bool ShowMessage(MessageKind kind, std::u16string_view text) override {
    if (failing > 0) {
      --failing;
      Throw(failure);
    }
    return FakeMessages::ShowMessage(kind, text);
  }
  Failure failure = Failure::kNone;
  int failing = 0;
};

struct FaultCase {
  const char* name;
  const char* button;
  Failure dialog;         // of the file dialog
  Failure output_folder;  // of the output folder, which the generation asks for
  Failure first_message;  // of the first message the command shows
  std::vector<ShownMessage> shown;
};

class Form1Faults : public ::testing::TestWithParam<FaultCase>,
                    protected test_support::WindowUnderTest<ThrowingMessages, ThrowingDialogs,
                                                            ThrowingOutputFolder> {
 protected:
  Form1Faults() { window_.show(); }
};

TEST_P(Form1Faults, EndTheCommandWithItsOwnMessage) {
  const FaultCase& c = GetParam();
  // A template and a CSV file, so that the generation gets as far as the output folder.
  test_support::WriteBytes(dir_ / "a.csv", "x\r\n");
  window_.SetStartNumberText(u"12");
  window_.SetCsvPath(DisplayPath(dir_ / "a.csv"));
  window_.SetTemplateText(u"#1#");
  window_.SetTabSelected(true);
  dialogs_.failure = c.dialog;
  folder_.failure = c.output_folder;
  messages_.failure = c.first_message;
  messages_.failing = c.first_message == Failure::kNone ? 0 : 1;
  QTest::mouseClick(window_.findChild<QWidget*>(QString::fromLatin1(c.button)), Qt::LeftButton);
  EXPECT_EQ(messages_.shown, c.shown);
  // Nothing changed, and the window is still there for the next command.
  EXPECT_TRUE(window_.isVisible());
  EXPECT_EQ(window_.StartNumberText(), u"12");
  EXPECT_EQ(window_.CsvPath(), DisplayPath(dir_ / "a.csv"));
  EXPECT_EQ(window_.TemplateText(), u"#1#");
  EXPECT_TRUE(window_.TabSelected());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "tmp.txt"));
}

const std::u16string kNoMemory = u"メモリが足りません。";
const std::u16string kUnknown = u"原因のわからないエラーが起きました。";
constexpr Failure kNone = Failure::kNone;

INSTANTIATE_TEST_SUITE_P(
    Commands, Form1Faults,
    ::testing::Values(
        FaultCase{
            "BrowseDialogOutOfMemory",
            "cmdBrowse",
            Failure::kOutOfMemory,
            kNone,
            kNone,
            {{MessageKind::kWarning, u"CSVファイルを指定できませんでした。\r\n" + kNoMemory}}},
        FaultCase{"BrowseDialogOtherFailure",
                  "cmdBrowse",
                  Failure::kOther,
                  kNone,
                  kNone,
                  {{MessageKind::kWarning, u"CSVファイルを指定できませんでした。\r\n" + kUnknown}}},
        FaultCase{
            "SaveDialogOutOfMemory",
            "cmdSave",
            Failure::kOutOfMemory,
            kNone,
            kNone,
            {{MessageKind::kWarning, u"設定ファイルを保存できませんでした。\r\n" + kNoMemory}}},
        FaultCase{"SaveDialogException",
                  "cmdSave",
                  Failure::kStdException,
                  kNone,
                  kNone,
                  {{MessageKind::kWarning, u"設定ファイルを保存できませんでした。\r\n壊れた"}}},
        FaultCase{
            "LoadDialogOutOfMemory",
            "cmdLoad",
            Failure::kOutOfMemory,
            kNone,
            kNone,
            {{MessageKind::kWarning, u"設定ファイルを読み込めませんでした。\r\n" + kNoMemory}}},
        FaultCase{
            "LoadDialogOtherFailure",
            "cmdLoad",
            Failure::kOther,
            kNone,
            kNone,
            {{MessageKind::kWarning, u"設定ファイルを読み込めませんでした。\r\n" + kUnknown}}},
        FaultCase{"WriteOutputFolderOutOfMemory",
                  "cmdWrite",
                  kNone,
                  Failure::kOutOfMemory,
                  kNone,
                  {{MessageKind::kNotice, u"想定外エラー。残念。\r\n" + kNoMemory}}},
        // The generation's own notice cannot be shown: the window says why instead.
        FaultCase{"WriteNoticeCannotBeShown",
                  "cmdWrite",
                  kNone,
                  Failure::kStdException,
                  Failure::kOutOfMemory,
                  {{MessageKind::kNotice, u"想定外エラー。残念。\r\n" + kNoMemory}}},
        // Nor can the command's own warning: it just ends.
        FaultCase{
            "SaveWarningCannotBeShown", "cmdSave", Failure::kOther, kNone, Failure::kOther, {}},
        // A question that cannot be asked is a No: the window stays.
        FaultCase{
            "CloseQuestionCannotBeShown",
            "cmdClose",
            kNone,
            kNone,
            Failure::kOutOfMemory,
            {{MessageKind::kWarning, u"「もぐらっぱ」を終了できませんでした。\r\n" + kNoMemory}}}),
    test_support::CaseName());

TEST(Form1NoMessages, CommandsEndQuietlyWhenNothingCanBeShown) {
  TempDir dir;
  ThrowingMessages messages;
  messages.failure = Failure::kOutOfMemory;
  ThrowingDialogs dialogs;
  dialogs.failure = Failure::kOther;
  FakeViewer viewer;
  FakeOutputFolder folder(dir.path());
  Form1 window({messages, dialogs, viewer, folder});
  window.show();
  for (const char* button : {"cmdWrite", "cmdBrowse", "cmdSave", "cmdLoad", "cmdClose"}) {
    messages.failing = 1000;
    QTest::mouseClick(window.findChild<QWidget*>(QString::fromLatin1(button)), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible()) << button;
  }
  EXPECT_THAT(messages.shown, IsEmpty());
}

#ifndef _WIN32
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The address space the process holds now, in bytes.
rlim_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// A settings file whose template is one line too long for the memory the program may take:
// loading it runs out of memory for real, in a child process with an address-space limit.
TEST(Form1OutOfMemory, LoadingAHugeTemplateIsReportedAndChangesNothing) {
  if (kAddressSanitizer)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit";
  // The child shares the parent's connection to a window system; offscreen has none.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) GTEST_SKIP();
  TempDir dir;
  constexpr std::size_t kLineBytes = 120u << 20;
  test_support::WriteRepeated(dir / "huge.mgp",
                              {"1\r\np\r\nTrue\r\nFalse\r\n", "abcdefgh", kLineBytes / 8, "\r\n"});
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::close(report[0]);
    FakeMessages messages;
    FakeFileDialogs dialogs;
    dialogs.answers.push_back(DisplayPath(dir / "huge.mgp"));
    FakeViewer viewer;
    FakeOutputFolder folder(dir.path());
    Form1 window({messages, dialogs, viewer, folder});
    window.show();
    window.SetTemplateText(u"kept");
    // Room for the file's bytes, but not for them and their text as well.
    const rlimit limit{AddressSpaceInUse() + (200u << 20), RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &limit);
    QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("cmdLoad")), Qt::LeftButton);
    std::string out;
    for (const ShownMessage& shown : messages.shown) out += Utf16ToUtf8(shown.text) + '\n';
    out += "template: " + Utf16ToUtf8(window.TemplateText()) +
           ", start: " + Utf16ToUtf8(window.StartNumberText());
    const ssize_t written = ::write(report[1], out.data(), out.size());
    ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 3);
  }
  ::close(report[1]);
  std::string seen;
  char buffer[4096];
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, n);
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(
      seen,
      "設定ファイルを読み込めませんでした。\r\nメモリが足りません。\ntemplate: kept, start: 9000");
}
#endif

}  // namespace
}  // namespace mogurappa
