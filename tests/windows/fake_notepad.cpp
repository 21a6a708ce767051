// SPDX-License-Identifier: MIT

// Stands in for a program that happens to be called notepad.exe in the program's own folder or
// the current folder: started, it leaves FILE.started beside the file it was given, and ends.
#include <windows.h>

#include <filesystem>
#include <fstream>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::ofstream(std::filesystem::path(argv[1]) += L".started") << "started\n";
  return 0;
}
