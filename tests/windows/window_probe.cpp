// SPDX-License-Identifier: MIT

// Reports on the top-level windows of the desktop it runs on, for the end-to-end test that drives
// the real program from outside: where a window's client area lies on the screen, and which
// Notepad windows are open and whether they are maximized.
//   window_probe client TITLE   prints "X Y W H" of the client area of the visible window TITLE
//   window_probe count TITLE    prints how many visible windows are titled TITLE
//   window_probe notepad        prints "zoomed|normal TITLE" for each Notepad window
//   window_probe close-notepad  asks every Notepad window to close, as its close box would
//   window_probe clip FILE      puts FILE's UTF-8 text on the clipboard, as another program would
//   window_probe paste          prints the clipboard's text, as another program would paste it
//   window_probe shortcut LNK   prints the program the shortcut LNK starts
//   window_probe shortcut-folder LNK   prints the folder the shortcut LNK starts it in
//   window_probe description EXE prints the file description of EXE's version information
//   window_probe reg KEY [NAME] prints the text value NAME (none: the default one) of the key KEY
//                               under HKEY_CURRENT_USER; exits 1 when there is no such key or value
// Text is printed in UTF-8 (Wine's reg.exe prints Japanese as "?").
#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Found {
  std::wstring title;
  std::vector<HWND> windows;
};

std::wstring TitleOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

BOOL CALLBACK CollectTitled(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  if (IsWindowVisible(window) && TitleOf(window) == found->title) found->windows.push_back(window);
  return TRUE;
}

bool IsNotepad(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return std::wstring(name) == L"Notepad" && IsWindowVisible(window);
}

BOOL CALLBACK CloseNotepad(HWND window, LPARAM) {
  if (IsNotepad(window)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

BOOL CALLBACK PrintNotepad(HWND window, LPARAM) {
  if (!IsNotepad(window)) return TRUE;
  const std::wstring title = TitleOf(window);
  char utf8[2048] = {};
  WideCharToMultiByte(CP_UTF8, 0, title.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
  std::printf("%s %s\n", IsZoomed(window) ? "zoomed" : "normal", utf8);
  return TRUE;
}

int PutOnClipboard(const std::wstring& file) {
  std::ifstream in(std::filesystem::path(file), std::ios::binary);
  const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "window_probe: the file cannot be read\n");
    return 2;
  }
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (units + 1) * sizeof(wchar_t));
  auto* text = static_cast<wchar_t*>(GlobalLock(memory));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text, units);
  text[units] = L'\0';
  GlobalUnlock(memory);
  if (!OpenClipboard(nullptr)) {
    std::fprintf(stderr, "window_probe: the clipboard cannot be opened\n");
    return 3;
  }
  EmptyClipboard();
  const bool put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  if (!put) std::fprintf(stderr, "window_probe: the clipboard refused the text\n");
  return put ? 0 : 4;
}

void PrintUtf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

int PrintClipboard() {
  if (!OpenClipboard(nullptr)) {
    std::fprintf(stderr, "window_probe: the clipboard cannot be opened\n");
    return 3;
  }
  int status = 4;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
      PrintUtf8(text);
      GlobalUnlock(data);
      status = 0;
    }
  }
  CloseClipboard();
  if (status != 0) std::fprintf(stderr, "window_probe: no text on the clipboard\n");
  return status;
}

// The program the shortcut starts, or (folder) the folder it starts it in.
int PrintShortcut(const wchar_t* shortcut, bool folder) {
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  wchar_t target[MAX_PATH] = {};
  int status = 2;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(shortcut, STGM_READ)) &&
      SUCCEEDED(folder ? link->GetWorkingDirectory(target, MAX_PATH)
                       : link->GetPath(target, MAX_PATH, nullptr, 0))) {
    PrintUtf8(target);
    status = 0;
  } else {
    std::fprintf(stderr, "window_probe: the shortcut cannot be read\n");
  }
  if (file) file->Release();
  if (link) link->Release();
  CoUninitialize();
  return status;
}

int PrintDescription(const wchar_t* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
  std::vector<char> info(size);
  void* value = nullptr;
  UINT length = 0;
  // The strings of the first language and code page the file names (NSIS: 0411 and 932).
  wchar_t key[64] = L"";
  if (size != 0 && GetFileVersionInfoW(file, 0, size, info.data()) &&
      VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
    const auto* pair = static_cast<const WORD*>(value);
    std::swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", pair[0], pair[1]);
  }
  if (key[0] == L'\0' || !VerQueryValueW(info.data(), key, &value, &length) || length == 0) {
    std::fprintf(stderr, "window_probe: no file description\n");
    return 1;
  }
  PrintUtf8(static_cast<const wchar_t*>(value));
  return 0;
}

int PrintRegistryText(const wchar_t* key, const wchar_t* name) {
  std::vector<wchar_t> text(4096);
  DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return 1;
  }
  PrintUtf8(text.data());
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const std::wstring what = argc > 1 ? argv[1] : L"";
  if (what == L"notepad" && argc == 2) {
    EnumWindows(PrintNotepad, 0);
    return 0;
  }
  if (what == L"close-notepad" && argc == 2) {
    EnumWindows(CloseNotepad, 0);
    return 0;
  }
  if (what == L"clip" && argc == 3) return PutOnClipboard(argv[2]);
  if (what == L"paste" && argc == 2) return PrintClipboard();
  if (what == L"shortcut" && argc == 3) return PrintShortcut(argv[2], false);
  if (what == L"shortcut-folder" && argc == 3) return PrintShortcut(argv[2], true);
  if (what == L"description" && argc == 3) return PrintDescription(argv[2]);
  if (what == L"reg" && (argc == 3 || argc == 4)) {
    return PrintRegistryText(argv[2], argc == 4 ? argv[3] : nullptr);
  }
  if ((what == L"client" || what == L"count") && argc == 3) {
    Found found{argv[2], {}};
    EnumWindows(CollectTitled, reinterpret_cast<LPARAM>(&found));
    if (what == L"count") {
      std::printf("%zu\n", found.windows.size());
      return 0;
    }
    if (found.windows.size() != 1) {
      std::fprintf(stderr, "window_probe: %zu visible windows have that title\n",
                   found.windows.size());
      return 2;
    }
    RECT client = {};
    GetClientRect(found.windows.front(), &client);
    POINT origin = {0, 0};
    ClientToScreen(found.windows.front(), &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    return 0;
  }
  std::fprintf(
      stderr,
      "usage: window_probe client TITLE | count TITLE | notepad | close-notepad | clip FILE | "
      "paste | shortcut LNK | shortcut-folder LNK | description EXE | reg KEY [NAME]\n");
  return 1;
}
