// SPDX-License-Identifier: MIT

// Begins replacing the file it is given, writes a megabyte into the temporary file, says so by
// making the marker file, and waits to be ended from outside: what a run ended by the task
// manager or a logoff leaves behind.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "text/text_file.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  mogurappa::FileReplacement out{std::filesystem::path(argv[1])};
  if (!out.Begin() || !out.Write(std::string(1 << 20, 'x'))) return 3;
  std::ofstream(std::filesystem::path(argv[2])) << "writing\n";
  Sleep(INFINITE);
  return 0;
}
