// SPDX-License-Identifier: MIT

// The desktop's default application for a kind of file, found and started as the freedesktop
// rules say (through GIO, which Qt links already). Kept apart from Qt: GLib's headers and Qt's
// keywords do not mix.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mogurappa {

struct DesktopLaunch {
  enum class Outcome { kNoApplication, kStarted, kNotStarted };
  Outcome outcome = Outcome::kNoApplication;
  // For kNotStarted: the application's name and GLib's reason.
  std::u16string why;
};

// Starts the default application for content_type (a MIME type such as "text/plain") on file and
// returns as soon as it is started or has failed to start; the application is never waited for.
DesktopLaunch LaunchDefaultApplication(std::string_view content_type,
                                       const std::filesystem::path& file);

}  // namespace mogurappa
