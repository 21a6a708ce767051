// SPDX-License-Identifier: MIT
#include "ui/window_frame.h"

#include <QWindow>
#include <algorithm>
#include <cmath>

#ifdef _WIN32
#include <windows.h>
#endif

namespace mogurappa {

int FrameHeight(const QWidget& window) {
  int frame = window.frameGeometry().height() - window.height();
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr) return frame;
  const qreal scale = handle->devicePixelRatio();
#ifdef _WIN32
  RECT outer{};
  RECT client{};
  const auto hwnd = reinterpret_cast<HWND>(handle->winId());
  if (window.testAttribute(Qt::WA_WState_Created) && GetWindowRect(hwnd, &outer) &&
      GetClientRect(hwnd, &client)) {
    const int device = (outer.bottom - outer.top) - (client.bottom - client.top);
    frame = std::max(frame, static_cast<int>(std::ceil(device / scale)));
  }
#endif
  // At a scale such as 150 % the client area's height and the window's place are each rounded to
  // whole device pixels, which can put the bottom edge one pixel below the screen.
  if (scale != std::floor(scale)) ++frame;
  return frame;
}

int FrameWidth(const QWidget& window) {
  int frame = window.frameGeometry().width() - window.width();
  const QWindow* handle = window.windowHandle();
  if (handle == nullptr) return frame;
  const qreal scale = handle->devicePixelRatio();
#ifdef _WIN32
  RECT outer{};
  RECT client{};
  const auto hwnd = reinterpret_cast<HWND>(handle->winId());
  if (window.testAttribute(Qt::WA_WState_Created) && GetWindowRect(hwnd, &outer) &&
      GetClientRect(hwnd, &client)) {
    const int device = (outer.right - outer.left) - (client.right - client.left);
    frame = std::max(frame, static_cast<int>(std::ceil(device / scale)));
  }
#endif
  if (scale != std::floor(scale)) ++frame;
  return frame;
}

}  // namespace mogurappa
