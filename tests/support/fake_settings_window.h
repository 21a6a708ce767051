// SPDX-License-Identifier: MIT

// A window for the settings commands without a window system: plain values, the option group
// rule, and scripted dialogs and messages.
#pragma once

#include "settings/plain_settings_window.h"
#include "support/fake_services.h"

namespace mogurappa::test_support {

class FakeSettingsWindow : public PlainSettingsWindow {
 public:
  FakeSettingsWindow() : PlainSettingsWindow(dialogs, message_service) {}

  FakeFileDialogs dialogs;
  FakeMessages message_service;
};

}  // namespace mogurappa::test_support
