// SPDX-License-Identifier: MIT

// The window as its tests make it: scripted services, and an output folder of its own that is
// removed when the test ends. A fixture derives from it and shows the window as its tests need.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "support/fake_services.h"
#include "support/temp_dir.h"
#include "ui/form1.h"

namespace mogurappa::test_support {

template <class Messages = FakeMessages, class Dialogs = FakeFileDialogs,
          class OutputFolder = FakeOutputFolder>
class WindowUnderTest {
 protected:
  // A control by the name the window gives it.
  template <class Widget = QWidget>
  Widget* Child(const char* name) {
    auto* widget = window_.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  TempDir dir_;
  Messages messages_;
  Dialogs dialogs_;
  FakeViewer viewer_;
  OutputFolder folder_{dir_.path()};
  Form1 window_{{messages_, dialogs_, viewer_, folder_}};
};

}  // namespace mogurappa::test_support
