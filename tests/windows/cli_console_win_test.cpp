// SPDX-License-Identifier: MIT

// The console program started as Explorer starts it, with a console of its own that closes the
// moment it ends, and as cmd starts it, in a console it shares.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace mogurappa {
namespace {

std::filesystem::path ConsoleProgram() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(self).parent_path() / MOGURAPPA_CLI_FROM_TESTS;
}

// The characters of the console this process is attached to, row after row.
std::wstring ScreenText() {
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return L"";
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  std::wstring text;
  if (GetConsoleScreenBufferInfo(out, &info)) {
    text.resize(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y);
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, text.data(), static_cast<DWORD>(text.size()), {0, 0}, &read);
    text.resize(read);
  }
  CloseHandle(out);
  return text;
}

struct Started {
  PROCESS_INFORMATION process = {};
  bool ok = false;
  ~Started() {
    if (!ok) return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process.hProcess, 99);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
};

void Start(Started& started, DWORD flags) {
  const std::wstring program = ConsoleProgram().wstring();
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  started.ok = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, flags,
                              nullptr, nullptr, &startup, &started.process);
}

// Until the process has stopped running for half a second: it waits for a key, or it has ended.
// Attached to its console any earlier, this process would share the console while the program
// still asks whether it owns it alone, as happened on a loaded machine.
void WaitUntilIdle(HANDLE process) {
  const auto ticks = [](const FILETIME& t) {
    return static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
  };
  ULONGLONG last = 0;
  for (int i = 0, still = 0; i < 300 && still < 5; ++i) {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return;
    const ULONGLONG used = ticks(kernel) + ticks(user);
    still = used != 0 && used == last ? still + 1 : 0;
    last = used;
    Sleep(100);
  }
}

DWORD ExitCode(const Started& started) {
  DWORD code = 0;
  GetExitCodeProcess(started.process.hProcess, &code);
  return code;
}

TEST(WindowsConsoleProgram, WithAConsoleOfItsOwnItSaysWhatItIsAndWaitsForAKey) {
  Started cli;
  Start(cli, CREATE_NEW_CONSOLE);
  ASSERT_TRUE(cli.ok) << GetLastError();
  WaitUntilIdle(cli.process.hProcess);
  FreeConsole();
  bool attached = false;
  for (int i = 0; i < 100 && !attached; ++i) {
    attached = AttachConsole(cli.process.dwProcessId);
    if (!attached) Sleep(100);
  }
  ASSERT_TRUE(attached) << GetLastError();
  std::wstring screen;
  for (int i = 0; i < 100 && screen.find(L"any key") == std::wstring::npos; ++i) {
    Sleep(100);
    screen = ScreenText();
  }
  EXPECT_NE(screen.find(L"コマンド プロンプトやバッチファイルで使うプログラムです。"),
            std::wstring::npos);
  EXPECT_NE(screen.find(L"mogurappa.exe"), std::wstring::npos);
  EXPECT_NE(screen.find(L"Press any key to close."), std::wstring::npos);
  EXPECT_EQ(WaitForSingleObject(cli.process.hProcess, 1000), DWORD{WAIT_TIMEOUT})
      << "it closed before a key was pressed";

  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  INPUT_RECORD key[2] = {};
  for (int i = 0; i < 2; ++i) {
    key[i].EventType = KEY_EVENT;
    key[i].Event.KeyEvent.bKeyDown = i == 0;
    key[i].Event.KeyEvent.wRepeatCount = 1;
    key[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
    key[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
  }
  DWORD written = 0;
  EXPECT_TRUE(WriteConsoleInputW(in, key, 2, &written));
  CloseHandle(in);
  EXPECT_EQ(WaitForSingleObject(cli.process.hProcess, 10000), DWORD{WAIT_OBJECT_0})
      << "a key did not close it";
  EXPECT_EQ(ExitCode(cli), DWORD{2});
  FreeConsole();
}

// In a console it shares with cmd (here, with this test), it reports the usage error and ends.
TEST(WindowsConsoleProgram, InASharedConsoleItGivesTheUsageErrorAndEnds) {
  FreeConsole();
  ASSERT_TRUE(AllocConsole()) << GetLastError();
  Started cli;
  Start(cli, 0);
  ASSERT_TRUE(cli.ok) << GetLastError();
  EXPECT_EQ(WaitForSingleObject(cli.process.hProcess, 10000), DWORD{WAIT_OBJECT_0})
      << "it waited in a shared console";
  EXPECT_EQ(ExitCode(cli), DWORD{2});
  const std::wstring screen = ScreenText();
  EXPECT_NE(screen.find(L"mogurappa-cli --help"), std::wstring::npos);
  EXPECT_EQ(screen.find(L"any key"), std::wstring::npos);
  FreeConsole();
}

}  // namespace
}  // namespace mogurappa
