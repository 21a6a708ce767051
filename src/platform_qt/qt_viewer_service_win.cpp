// SPDX-License-Identifier: MIT
#include "platform/viewer.h"
#include "platform_qt/qt_services.h"

namespace mogurappa {

// Notepad returns at once and reports what goes wrong then: nothing is left to follow.
std::unique_ptr<ViewerService> WindowViewer(MessageService&) { return DefaultViewer(); }

}  // namespace mogurappa
