// SPDX-License-Identifier: MIT

// Windows' own files: wide names with spaces and Japanese characters, devices and pipes, and
// descriptions of failures that name the file as the user typed it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/system_reason.h"
#include "support/printing.h"
#include "support/temp_dir.h"
#include "text/text_file.h"

namespace mogurappa {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;

std::u16string Text(const std::wstring& wide) { return std::u16string(wide.begin(), wide.end()); }

TEST(WindowsTextFiles, JapaneseNamesWithSpacesAreWrittenReplacedAndRead) {
  TempDir dir;
  const std::filesystem::path folder = dir / L"出力 フォルダー";
  std::filesystem::create_directory(folder);
  const std::filesystem::path target = folder / L"tmp 結果.txt";
  WriteBytes(target, "old");

  FileReplacement out(target);
  ASSERT_TRUE(out.Begin()) << ::testing::PrintToString(out.error());
  EXPECT_TRUE(out.WriteTextLine(u"もぐらっぱ"));
  EXPECT_TRUE(out.WriteTextLine(u"CE_9000 { "));
  ASSERT_TRUE(out.Commit(FileReplacement::Durability::kSyncFirst))
      << ::testing::PrintToString(out.error());
  EXPECT_EQ(ReadBytes(target), "\x82\xe0\x82\xae\x82\xe7\x82\xc1\x82\xcf\r\nCE_9000 { \r\n");

  std::vector<std::filesystem::path> entries;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    entries.push_back(e.path().filename());
  }
  EXPECT_THAT(entries, ::testing::ElementsAre(std::filesystem::path(L"tmp 結果.txt")));

  EXPECT_TRUE(IsRegularFile(target));
  TextReader reader;
  ASSERT_TRUE(reader.Open(target));
  std::u16string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, u"もぐらっぱ");
}

struct ExistsCase {
  const char* name;
  std::wstring path;  // relative to a fresh folder that holds "file.txt", "隠し.txt" and "folder"
  bool regular;
};

class WindowsIsRegularFile : public ::testing::TestWithParam<ExistsCase> {};

TEST_P(WindowsIsRegularFile, OnlyFilesOnDiskCount) {
  TempDir dir;
  WriteBytes(dir / L"file.txt", "x");
  WriteBytes(dir / L"隠し.txt", "x");
  ASSERT_TRUE(SetFileAttributesW((dir / L"隠し.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
  std::filesystem::create_directory(dir / L"folder");
  const std::wstring& path = GetParam().path;
  // Device paths stand on their own.
  const std::filesystem::path full =
      path.rfind(L"\\\\", 0) == 0 ? std::filesystem::path(path) : dir / path;
  EXPECT_EQ(IsRegularFile(full), GetParam().regular);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsIsRegularFile,
    ::testing::Values(ExistsCase{"File", L"file.txt", true},
                      ExistsCase{"HiddenFileWithJapaneseName", L"隠し.txt", true},
                      ExistsCase{"Folder", L"folder", false},
                      ExistsCase{"Missing", L"missing.txt", false},
                      // No wildcard matching, although a file matches the pattern.
                      ExistsCase{"Wildcard", L"*.txt", false},
                      ExistsCase{"NulDeviceInAFolder", L"NUL", false},
                      ExistsCase{"ConsoleDevice", L"CON", false},
                      ExistsCase{"DeviceNamespace", L"\\\\.\\NUL", false}),
    test_support::CaseName());

// A pipe that a test can offer to the reader: opening it must not wait for data.
class PipeServer {
 public:
  explicit PipeServer(const std::wstring& name)
      : handle_(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                 nullptr)) {}
  ~PipeServer() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST(WindowsInputFile, DevicesAndPipesAreNotOpened) {
  const std::wstring pipe =
      L"\\\\.\\pipe\\mogurappa-test-" + std::to_wstring(GetCurrentProcessId());
  PipeServer server(pipe);
  ASSERT_TRUE(server.ok());
  for (const std::wstring& name : {std::wstring(L"NUL"), std::wstring(L"\\\\.\\NUL"), pipe}) {
    InputFile file;
    EXPECT_FALSE(file.Open(name)) << ::testing::PrintToString(Text(name));
    EXPECT_THAT(file.error(), ::testing::Not(::testing::IsEmpty()));
  }
}

TEST(WindowsInputFile, AMissingFileIsNamedWithAJapaneseReason) {
  TempDir dir;
  const std::filesystem::path missing = dir / L"データ 一覧.csv";
  InputFile file;
  ASSERT_FALSE(file.Open(missing));
  EXPECT_EQ(file.error(),
            u"「" + Text(missing.native()) + u"」を開けませんでした（" + reason::kNotFound + u"）");
}

// What the user reads names the file they chose, never the temporary file written first; a file
// another program holds open and a folder in the file's place are the common Windows cases.
// Programs share a file they hold in any way: a viewer that lets others write and delete still
// holds it, and the file cannot be replaced while it does.
TEST(WindowsFileReplacement, FailuresNameTheChosenFileWithAJapaneseReason) {
  TempDir dir;
  for (const DWORD sharing :
       {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE},
        DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    SCOPED_TRACE(sharing);
    const std::filesystem::path held = dir / L"開いている tmp.txt";
    WriteBytes(held, "old");
    HANDLE h = CreateFileW(held.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FileReplacement busy(held);
    ASSERT_TRUE(busy.Begin()) << ::testing::PrintToString(busy.error());
    busy.WriteTextLine(u"new");
    const bool replaced = busy.Commit(FileReplacement::Durability::kSyncFirst);
    CloseHandle(h);
    if (replaced) {
      // Where the system lets a file open for deleting be replaced, it is simply replaced.
      EXPECT_EQ(sharing & FILE_SHARE_DELETE, DWORD{FILE_SHARE_DELETE});
      EXPECT_EQ(ReadBytes(held), "new\r\n");
      continue;
    }
    EXPECT_EQ(busy.error(), u"「" + Text(held.native()) + u"」を置き換えられませんでした（" +
                                reason::kInUse + u"）");
    EXPECT_EQ(ReadBytes(held), "old");
  }

  // A read-only file in the way is refused for what it is, not as one in use.
  const std::filesystem::path read_only = dir / L"読み取り専用.txt";
  WriteBytes(read_only, "old");
  ASSERT_TRUE(SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_READONLY));
  FileReplacement refused(read_only);
  EXPECT_FALSE(refused.Begin() && refused.WriteTextLine(u"new") &&
               refused.Commit(FileReplacement::Durability::kSyncFirst));
  SetFileAttributesW(read_only.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(refused.error(), u"「" + Text(read_only.native()) + u"」に書き込めませんでした（" +
                                 reason::kNoPermission + u"）");
  EXPECT_EQ(ReadBytes(read_only), "old");

  const std::filesystem::path folder = dir / L"tmp.txt";
  std::filesystem::create_directory(folder);
  FileReplacement in_the_way(folder);
  EXPECT_FALSE(in_the_way.Begin());
  EXPECT_EQ(in_the_way.error(),
            u"「" + Text(folder.native()) + u"」は通常のファイルではありません。");
}

std::vector<std::wstring> Entries(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().native());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The temporary file is deleted when its handle closes until it is renamed, so a process ended
// without any chance to clean up (TerminateProcess: the task manager, a logoff) leaves nothing.
TEST(WindowsFileReplacement, AProcessEndedFromOutsideLeavesNoTemporaryFile) {
  TempDir dir;
  const std::filesystem::path target = dir / L"tmp.txt";
  const std::filesystem::path marker = dir / L"writing";
  WriteBytes(target, "earlier");
  std::wstring command = L"\"" MOGURAPPA_REPLACEMENT_HOLDER L"\" \"" + target.native() + L"\" \"" +
                         marker.native() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  for (int i = 0; i < 2000 && !std::filesystem::exists(marker); ++i) Sleep(10);
  ASSERT_TRUE(std::filesystem::exists(marker)) << "the holder never began writing";
  // The temporary file is there while the holder lives.
  EXPECT_EQ(Entries(dir.path()).size(), 3u);
  TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_THAT(Entries(dir.path()), ::testing::ElementsAre(L"tmp.txt", L"writing"));
  EXPECT_EQ(ReadBytes(target), "earlier");
}

// The console devices are written into, in any folder, never replaced.
TEST(WindowsFileReplacement, ConsoleDevicesAreWrittenIntoAndNothingIsLeft) {
  TempDir dir;
  for (const std::filesystem::path& device :
       {dir / L"NUL", std::filesystem::path(L"NUL"), std::filesystem::path(L"nul.txt")}) {
    SCOPED_TRACE(device.string());
    FileReplacement out(device);
    ASSERT_TRUE(out.Begin()) << ::testing::PrintToString(out.error());
    EXPECT_TRUE(out.written_into());
    EXPECT_TRUE(out.WriteTextLine(u"CE_9000 { "));
    EXPECT_TRUE(out.Commit(FileReplacement::Durability::kSyncFirst))
        << ::testing::PrintToString(out.error());
  }
  EXPECT_THAT(Entries(dir.path()), ::testing::IsEmpty());
  // The console itself, which a test run may not have to write into.
  for (const wchar_t* console : {L"CON", L"con.txt", L"CONOUT$"}) {
    EXPECT_EQ(PlanOutput(console).kind, OutputKind::kWrittenInto)
        << std::filesystem::path(console).string();
  }
  EXPECT_EQ(PlanOutput(dir.path()).kind, OutputKind::kRefused);
}

}  // namespace
}  // namespace mogurappa
