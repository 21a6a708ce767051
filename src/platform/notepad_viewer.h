// SPDX-License-Identifier: MIT

// The viewer on Windows: the system's Notepad on the output file, in a maximized and activated
// window, started and not waited for.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "services.h"

namespace mogurappa {

class NotepadViewer : public ViewerService {
 public:
  // Notepad in the system folder, by its full path.
  NotepadViewer();
  // program: the full path of the program to start instead; it is never searched for.
  explicit NotepadViewer(std::u16string program) : program_(std::move(program)) {}

  bool OpenInViewer(const std::filesystem::path& file) override;
  const std::u16string& error() const override { return error_; }

 private:
  std::u16string program_;
  std::u16string error_;
};

// The command line that gives the program exactly one argument, the file's path, however many
// spaces it holds.
std::u16string NotepadCommandLine(std::u16string_view program, const std::filesystem::path& file);

// One argument of a Windows command line, quoted and escaped so that the usual parser
// (CommandLineToArgvW, the C runtime's) gives it back unchanged.
std::u16string QuoteCommandLineArgument(std::u16string_view argument);

}  // namespace mogurappa
