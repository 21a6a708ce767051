// SPDX-License-Identifier: MIT

// How the window fits a screen too small for it. First the template box alone gives up height
// (a laptop at 150 %), and everything under it keeps its distance from the window's bottom
// edge; where that is not enough (a screen too narrow, or lower still), the whole picture is
// drawn smaller, at the largest scale at which it fits. Logical pixels throughout.
#pragma once

#include <algorithm>
#include <cmath>

namespace mogurappa {

// The window's client area and its template box as the layout gives them (14850 x 10530 and
// 6975 twips high).
inline constexpr int kClientWidth = 990;
inline constexpr int kClientHeight = 702;
inline constexpr int kTemplateHeight = 465;
// What the template box keeps however low the screen: still a dozen lines or so to paste into.
inline constexpr int kLeastTemplateHeight = kTemplateHeight / 3;
// Below this the captions could not be read at all; a screen that small gets a window that
// runs off it.
inline constexpr double kSmallestScale = 0.25;

// A length of the layout at a scale, so that the edges of neighbouring controls stay together.
inline int Scaled(int pixels, double scale) {
  return static_cast<int>(std::lround(pixels * scale));
}

struct WindowFit {
  double scale;  // 1 where the template box alone makes the window fit
  int client_width;
  int client_height;
  int template_box;

  friend bool operator==(const WindowFit&, const WindowFit&) = default;
};

// available: the size of the screen's area for windows (without its task bars); frame: what the
// window's frame adds to its client area (title bar and borders). Never larger than the
// layout's own sizes.
inline WindowFit FitWindow(int available_width, int available_height, int frame_width,
                           int frame_height) {
  const int room_width = available_width - frame_width;
  const int room_height = available_height - frame_height;
  const int least_client = kClientHeight - (kTemplateHeight - kLeastTemplateHeight);
  const double scale = std::clamp(std::min(static_cast<double>(room_width) / kClientWidth,
                                           static_cast<double>(room_height) / least_client),
                                  kSmallestScale, 1.0);
  const int client = Scaled(kClientHeight, scale);
  const int box = Scaled(kTemplateHeight, scale);
  // The least client height rounded as a whole, so that a window scaled to just fit does.
  const int given_up = std::clamp(client - room_height, 0, client - Scaled(least_client, scale));
  return {scale, Scaled(kClientWidth, scale), client - given_up, box - given_up};
}

}  // namespace mogurappa
