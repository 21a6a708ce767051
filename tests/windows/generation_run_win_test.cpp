// SPDX-License-Identifier: MIT

// The generation run on Windows' own files: folders and CSV files with Japanese names and spaces,
// and the same bytes in tmp.txt as on Linux.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generation/generation_run.h"
#include "platform/notepad_viewer.h"
#include "platform/unicode.h"
#include "support/fake_services.h"
#include "support/printing.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

using test_support::FakeMessages;
using test_support::FakeOutputFolder;
using test_support::FakeViewer;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using test_support::PathText;

class GenerationRunOnWindows : public ::testing::Test {
 protected:
  GenerationRunOnWindows()
      : program_(dir_ / L"プログラム フォルダー"),
        csv_(dir_ / L"データ 一覧.csv"),
        folder_(program_) {
    std::filesystem::create_directory(program_);
  }

  GenerationOutcome Run(std::u16string start, std::u16string event_template, bool comma) {
    GenerationServices services{messages_, viewer_, folder_};
    return RunGeneration(
        {std::move(start), std::move(event_template), PathText(csv_), comma, !comma}, services);
  }

  std::vector<std::filesystem::path> ProgramFolderEntries() const {
    std::vector<std::filesystem::path> names;
    for (const auto& e : std::filesystem::directory_iterator(program_)) {
      names.push_back(e.path().filename());
    }
    return names;
  }

  TempDir dir_;
  std::filesystem::path program_;
  std::filesystem::path csv_;
  FakeMessages messages_;
  FakeViewer viewer_;
  FakeOutputFolder folder_;
};

struct WrittenCase {
  const char* name;
  std::u16string start;
  std::u16string event_template;
  bool comma;
  std::string csv;
  std::string output;
};

class GenerationRunWrites : public GenerationRunOnWindows,
                            public ::testing::WithParamInterface<WrittenCase> {};

TEST_P(GenerationRunWrites, TheSameBytesAsOnEveryPlatform) {
  const WrittenCase& c = GetParam();
  WriteBytes(csv_, c.csv);
  const GenerationOutcome outcome = Run(c.start, c.event_template, c.comma);
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kWritten);
  EXPECT_THAT(messages_.shown, IsEmpty());
  EXPECT_EQ(ReadBytes(program_ / L"tmp.txt"), c.output);
  // Opened where it was written, and nothing else left in the folder.
  EXPECT_THAT(viewer_.opened, ElementsAre(program_ / L"tmp.txt"));
  EXPECT_THAT(ProgramFolderEntries(), ElementsAre(std::filesystem::path(L"tmp.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Examples, GenerationRunWrites,
    ::testing::Values(
        WrittenCase{"WorkedExample", u"9000", u"A=#1#", true, "x\r\n\r\ny\r\n",
                    "\r\nCE_9000 { \r\nA=x\r\n}\r\n\r\n\r\n\r\nCE_9002 { \r\nA=y\r\n}\r\n\r\n\r\n"},
        WrittenCase{
            "JapaneseTemplateAndFields", u"5", u"名前=#1#\r\n値=#2#", true, "\x82\xa0,\x81\x60\r\n",
            "\r\nCE_0005 { \r\n\x96\xbc\x91\x4f=\x82\xa0\r\n\x92\x6c=\x81\x60\r\n}\r\n\r\n\r\n"},
        // Look-alikes typed by other input methods are the code page's own characters, with the
        // same bytes as on Linux.
        WrittenCase{"LookAlikesBecomeTheirStandIns", u"0", u"\u301c#1#\u2212\u00a5#2#\u203e", false,
                    "a\tb\r\n",
                    "\r\nCE_0000 { \r\n\x81\x60"
                    "a\x81\x7c\x5c"
                    "b\x7e\r\n}\r\n\r\n\r\n"}),
    test_support::CaseName());

TEST_F(GenerationRunOnWindows, AMissingCsvFileUnderAJapaneseNameIsReported) {
  const GenerationOutcome outcome = Run(u"9000", u"A=#1#", true);
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kWarning);
  EXPECT_EQ(outcome.message, u"CSVファイルが存在しません");
  EXPECT_THAT(viewer_.opened, IsEmpty());
  EXPECT_THAT(ProgramFolderEntries(), IsEmpty());
}

// The notice says where the written file is, so that it can still be opened by hand.
TEST_F(GenerationRunOnWindows, AViewerThatCannotStartGivesTheNoticeNamingTmpTxt) {
  WriteBytes(csv_, "x\r\n");
  NotepadViewer missing(u"C:\\mogurappa-nowhere\\notepad.exe");
  GenerationServices services{messages_, missing, folder_};
  const GenerationOutcome outcome =
      RunGeneration({u"9000", u"A=#1#", PathText(csv_), true, false}, services);
  EXPECT_EQ(outcome.kind, GenerationOutcome::Kind::kNotice);
  std::filesystem::path written = program_ / L"tmp.txt";
  const std::u16string head = u"想定外エラー。残念。\r\n" + QuotedPath(written.make_preferred()) +
                              u"を開くメモ帳「C:\\mogurappa-nowhere\\notepad.exe」を起動できません"
                              u"でした（";
  EXPECT_EQ(outcome.message.substr(0, head.size()), head);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].kind, MessageKind::kNotice);
  // The file was written before the viewer was asked to show it.
  EXPECT_EQ(ReadBytes(program_ / L"tmp.txt"), "\r\nCE_9000 { \r\nA=x\r\n}\r\n\r\n\r\n");
}

}  // namespace
}  // namespace mogurappa
