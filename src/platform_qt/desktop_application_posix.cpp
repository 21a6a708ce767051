// SPDX-License-Identifier: MIT
#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/unicode.h"
#include "platform_qt/desktop_application.h"

namespace mogurappa {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace

DesktopLaunch LaunchDefaultApplication(std::string_view content_type,
                                       const std::filesystem::path& file) {
  const GObjectPtr<GAppInfo> application(
      g_app_info_get_default_for_type(std::string(content_type).c_str(), FALSE));
  if (!application) return {};
  // One file, by its path: GIO builds the command line from the application's entry without a
  // shell, and spawns it detached, so a start that fails is known here and one that succeeded
  // is the desktop's business from then on.
  const GObjectPtr<GFile> target(g_file_new_for_path(file.c_str()));
  GList files = {target.get(), nullptr, nullptr};
  GError* error = nullptr;
  if (g_app_info_launch(application.get(), &files, nullptr, &error)) {
    return {DesktopLaunch::Outcome::kStarted, {}};
  }
  // The name the desktop's menus show for it, which the user knows it by.
  std::u16string why = Utf8ToUtf16(g_app_info_get_display_name(application.get()));
  why += u"：";
  why += Utf8ToUtf16(error != nullptr ? error->message : "");
  if (error != nullptr) g_error_free(error);
  return {DesktopLaunch::Outcome::kNotStarted, std::move(why)};
}

}  // namespace mogurappa
