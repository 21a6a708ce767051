// SPDX-License-Identifier: MIT
#include "ui/window_frame.h"

#include <QWindow>
#include <algorithm>
#include <cmath>

#ifdef _WIN32
#include <windows.h>
#endif

namespace mogurappa {

namespace {

// What the frame adds to the client area across (horizontal) or down, in logical pixels.
int FrameExtent(const QWidget& window, bool horizontal) {
  const QRect outer_logical = window.frameGeometry();
  int frame = horizontal ? outer_logical.width() - window.width()
                         : outer_logical.height() - window.height();
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr) return frame;
  const qreal scale = handle->devicePixelRatio();
#ifdef _WIN32
  RECT outer{};
  RECT client{};
  const auto hwnd = reinterpret_cast<HWND>(handle->winId());
  if (window.testAttribute(Qt::WA_WState_Created) && GetWindowRect(hwnd, &outer) &&
      GetClientRect(hwnd, &client)) {
    const int device = horizontal ? (outer.right - outer.left) - (client.right - client.left)
                                  : (outer.bottom - outer.top) - (client.bottom - client.top);
    frame = std::max(frame, static_cast<int>(std::ceil(device / scale)));
  }
#endif
  // At a scale such as 150 % the client area's size and the window's place are each rounded to
  // whole device pixels, which can put an edge one pixel past the screen.
  if (scale != std::floor(scale)) ++frame;
  return frame;
}

}  // namespace

int FrameHeight(const QWidget& window) { return FrameExtent(window, false); }

int FrameWidth(const QWidget& window) { return FrameExtent(window, true); }

}  // namespace mogurappa
