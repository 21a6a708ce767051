// SPDX-License-Identifier: MIT

// What a top-level window's frame (title bar and borders) adds to the height of its client area.
#pragma once

#include <QWidget>

namespace mogurappa {

// In logical pixels, rounded up, with a pixel to spare at a fractional scale. The system's own
// measure where Qt's can be short of it: on Windows from the window's rectangles, whose frame
// Wine makes higher at 144 DPI than Qt reckons.
int FrameHeight(const QWidget& window);
// The same across, from the system's rectangles on Windows too, with a pixel to spare at a
// fractional scale, where the screen's logical width is rounded up (1366 pixels at 150 % are 911
// logical ones).
int FrameWidth(const QWidget& window);

}  // namespace mogurappa
