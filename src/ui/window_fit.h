// SPDX-License-Identifier: MIT

// How the window fits a screen too low for it (a laptop at 150 %): the template box alone gives
// up height, and everything under it keeps its distance from the window's bottom edge. Logical
// pixels throughout.
#pragma once

#include <algorithm>

namespace mogurappa {

// The window's client area and its template box as the layout gives them (10530 and 6975
// twips).
inline constexpr int kClientHeight = 702;
inline constexpr int kTemplateHeight = 465;
// What the template box keeps however low the screen: still a dozen lines or so to paste into.
inline constexpr int kLeastTemplateHeight = kTemplateHeight / 3;

struct WindowHeights {
  int client;
  int template_box;

  friend bool operator==(const WindowHeights&, const WindowHeights&) = default;
};

// available: the height of the screen's area for windows (without its task bars); frame: what
// the window's frame adds to its client area (title bar and borders). Never more than the
// layout's own heights.
constexpr WindowHeights FitToHeight(int available, int frame) {
  const int shortfall = kClientHeight - (available - frame);
  const int given_up = std::clamp(shortfall, 0, kTemplateHeight - kLeastTemplateHeight);
  return {kClientHeight - given_up, kTemplateHeight - given_up};
}

}  // namespace mogurappa
