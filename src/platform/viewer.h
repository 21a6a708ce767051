// SPDX-License-Identifier: MIT

// The system's viewer for the output file, chosen here once for the window and the command line.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "services.h"
#include "unicode.h"

namespace mogurappa {

// Windows: Notepad, started and not waited for. Elsewhere: the desktop's opener (xdg-open) for
// the file, followed for a moment, so that an opener that fails at once is known.
std::unique_ptr<ViewerService> DefaultViewer();

// How long the opener's end still tells whether the editor could be started. Under a bare window
// manager xdg-open runs the editor itself and passes on its status, so a later end is the
// editor's own (closed, or killed an hour on) and says nothing about the start; an opener that
// finds no editor, or whose editor cannot run, ends well within this time.
inline constexpr std::chrono::milliseconds kOpenerStartTime{1500};

// The failure of a viewer that could not be started on file, for the reason why, in one wording
// for every viewer: it names the file that was written, which the user can still open by hand.
inline std::u16string ViewerNotStarted(const std::filesystem::path& file,
                                       std::u16string_view viewer, std::u16string_view why) {
  return QuotedPath(file) + u"を開く" + std::u16string(viewer) + u"を起動できませんでした（" +
         std::u16string(why) + u"）";
}

}  // namespace mogurappa
