// SPDX-License-Identifier: MIT

// The system's viewer for the output file, chosen here once for the window and the command line.
#pragma once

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

// The failure of a viewer that could not be started on file, for the reason why, in one wording
// for every viewer: it names the file that was written, which the user can still open by hand.
inline std::u16string ViewerNotStarted(const std::filesystem::path& file,
                                       std::u16string_view viewer, std::u16string_view why) {
  return QuotedPath(file) + u"を開く" + std::u16string(viewer) + u"を起動できませんでした（" +
         std::u16string(why) + u"）";
}

}  // namespace mogurappa
