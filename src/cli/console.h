// SPDX-License-Identifier: MIT

// The program's command line and its standard streams, for the commands that run without a
// window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mogurappa {

// The arguments after the program's name, as the user typed them: on Windows from the wide
// command line, since argv holds them in the ANSI code page and loses what it cannot hold.
std::vector<std::u16string> CommandLineArguments(int argc, char** argv);

enum class StandardStream { kOutput, kError };

// CR LF in text becomes the platform's own line break. A terminal gets the text as it shows
// text; a file or a pipe gets UTF-8.
void WriteStandardStream(StandardStream stream, std::u16string_view text);

// True when the program's console is its own and nobody else's, and its input and errors are
// that console: on Windows, a console program started from Explorer, whose console closes the
// moment it ends. Never elsewhere.
bool OwnsConsoleAlone();
// Waits until a key is pressed in that console.
void WaitForKey();

}  // namespace mogurappa
