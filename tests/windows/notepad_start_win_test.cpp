// SPDX-License-Identifier: MIT

// Starts the system's real Notepad on a file whose path has spaces and Japanese characters, sees
// its window open that file maximized and active, and closes it again. Needs a desktop (under Wine:
// an X server, which with-xvfb provides).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/notepad_viewer.h"
#include "platform/unicode.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

using test_support::TempDir;
using test_support::WriteBytes;

std::vector<HWND> NotepadWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        if (std::wstring(name) == L"Notepad")
          reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::wstring WindowText(HWND hwnd) {
  wchar_t text[4096] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      5000, &length);
  return std::wstring(text, length);
}

// Every Notepad the test started is closed when it ends, passed or failed.
class StartedNotepads {
 public:
  StartedNotepads() {
    for (HWND hwnd : NotepadWindows()) before_.insert(hwnd);
  }
  ~StartedNotepads() {
    for (HWND hwnd : New()) Close(hwnd);
  }
  StartedNotepads(const StartedNotepads&) = delete;
  StartedNotepads& operator=(const StartedNotepads&) = delete;

  std::vector<HWND> New() const {
    std::vector<HWND> fresh;
    for (HWND hwnd : NotepadWindows()) {
      if (!before_.count(hwnd)) fresh.push_back(hwnd);
    }
    return fresh;
  }

  // True when its process has ended.
  static bool Close(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (!process) return false;
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    if (!ended) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 10000);
    }
    CloseHandle(process);
    return ended;
  }

 private:
  std::set<HWND> before_;
};

// Notepad starts in its own time; the test waits for its window, not for a fixed while, and
// stops waiting when whatever went wrong instead has shown (stop).
HWND WaitForNotepadOn(
    const StartedNotepads& notepads, const std::wstring& name,
    const std::function<bool()>& stop = [] { return false; }) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up && !stop()) {
    for (HWND hwnd : notepads.New()) {
      if (WindowText(hwnd).find(name) != std::wstring::npos) return hwnd;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

std::filesystem::path ThisProgramsFolder() {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return std::filesystem::path(exe).parent_path();
}

// A copy of the stand-in under the name notepad.exe, removed again at the end of the test.
class PlantedNotepad {
 public:
  explicit PlantedNotepad(std::filesystem::path folder)
      : path_(std::move(folder) / L"notepad.exe") {
    std::filesystem::copy_file(MOGURAPPA_FAKE_NOTEPAD, path_,
                               std::filesystem::copy_options::overwrite_existing);
  }
  ~PlantedNotepad() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  PlantedNotepad(const PlantedNotepad&) = delete;
  PlantedNotepad& operator=(const PlantedNotepad&) = delete;

 private:
  std::filesystem::path path_;
};

// Sets the current folder for one scope.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder)
      : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(old_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path old_;
};

TEST(NotepadStart, OpensAPathWithSpacesAndJapaneseMaximizedAndActive) {
  TempDir dir;
  const std::filesystem::path folder = dir / L"出力 フォルダー";
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / L"tmp 結果.txt";
  WriteBytes(file, "CE_9000 { \r\nA=x\r\n}\r\n");

  StartedNotepads notepads;
  NotepadViewer viewer;
  ASSERT_TRUE(viewer.OpenInViewer(file)) << Utf16ToUtf8(viewer.error());

  const HWND window = WaitForNotepadOn(notepads, L"tmp 結果.txt");
  ASSERT_NE(window, nullptr) << "no Notepad window named after the file appeared";

  // It opened that very file, not a file of another name cut at a space.
  const HWND edit = FindWindowExW(window, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(WindowText(edit), L"CE_9000 { \r\nA=x\r\n}\r\n");
  EXPECT_TRUE(IsZoomed(window)) << "the window is not maximized";
  EXPECT_EQ(GetForegroundWindow(), window) << "the window is not the active one";

  EXPECT_TRUE(StartedNotepads::Close(window)) << "Notepad did not close when asked";
}

// Windows looks for a bare program name in the starting program's folder and in the current
// folder before the system folder; any notepad.exe lying there must not be the one started.
TEST(NotepadStart, IsTheSystemsNotepadThoughAnotherLiesBesideTheProgramOrInTheCurrentFolder) {
  TempDir dir;
  const std::filesystem::path file = dir / L"tmp.txt";
  WriteBytes(file, "CE_9000 { \r\nA=x\r\n}\r\n");
  const PlantedNotepad beside_the_program(ThisProgramsFolder());
  const PlantedNotepad in_the_current_folder(dir.path());
  const CurrentFolder current(dir.path());

  StartedNotepads notepads;
  NotepadViewer viewer;
  ASSERT_TRUE(viewer.OpenInViewer(file)) << Utf16ToUtf8(viewer.error());
  const std::filesystem::path started = dir / L"tmp.txt.started";
  const HWND window =
      WaitForNotepadOn(notepads, L"tmp.txt", [&] { return std::filesystem::exists(started); });
  ASSERT_FALSE(std::filesystem::exists(started))
      << "the notepad.exe beside the program or in the current folder was started";
  ASSERT_NE(window, nullptr) << "the system's Notepad did not open the file";
  EXPECT_TRUE(StartedNotepads::Close(window));
}

}  // namespace
}  // namespace mogurappa
