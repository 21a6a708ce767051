// Starts the system's real Notepad on a file whose path has spaces and Japanese characters, sees
// its window open that file maximized and active, and closes it again. Needs a desktop (under Wine:
// an X server, which with-xvfb provides).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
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

TEST(NotepadStart, OpensAPathWithSpacesAndJapaneseMaximizedAndActive) {
  TempDir dir;
  const std::filesystem::path folder = dir / L"出力 フォルダー";
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / L"tmp 結果.txt";
  WriteBytes(file, "CE_9000 { \r\nA=x\r\n}\r\n");

  StartedNotepads notepads;
  NotepadViewer viewer;
  ASSERT_TRUE(viewer.OpenInViewer(file)) << Utf16ToUtf8(viewer.error());

  // Notepad starts in its own time; the test waits for its window, not for a fixed while.
  HWND window = nullptr;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!window && std::chrono::steady_clock::now() < give_up) {
    for (HWND hwnd : notepads.New()) {
      if (WindowText(hwnd).find(L"tmp 結果.txt") != std::wstring::npos) window = hwnd;
    }
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(window, nullptr) << "no Notepad window named after the file appeared";

  // It opened that very file, not a file of another name cut at a space.
  const HWND edit = FindWindowExW(window, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(WindowText(edit), L"CE_9000 { \r\nA=x\r\n}\r\n");
  EXPECT_TRUE(IsZoomed(window)) << "the window is not maximized";
  EXPECT_EQ(GetForegroundWindow(), window) << "the window is not the active one";

  EXPECT_TRUE(StartedNotepads::Close(window)) << "Notepad did not close when asked";
}

}  // namespace
}  // namespace mogurappa
