#pragma once
// Window and control sizes are laid out in twips (1440 to the inch, 15 to a
// pixel at 96 dpi) and converted to pixels by the window's DPI.

#include <cmath>

namespace kavelin::ui {

inline constexpr int kTwipsPerInch = 1440;

// Rounds to the nearest pixel, halves away from zero.
[[nodiscard]] constexpr int TwipsToPixels(int twips, int dpi) noexcept {
  const long long scaled = static_cast<long long>(twips) * dpi;
  const long long half = kTwipsPerInch / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / kTwipsPerInch : -((-scaled + half) / kTwipsPerInch));
}

[[nodiscard]] constexpr int PixelsToTwips(int pixels, int dpi) noexcept {
  return dpi > 0 ? static_cast<int>(static_cast<long long>(pixels) * kTwipsPerInch / dpi) : 0;
}

// A font's character height in pixels for its size in points, to the nearest
// pixel, halves away from zero.
[[nodiscard]] inline int PointsToPixels(double points, int dpi) noexcept {
  return static_cast<int>(std::lround(points * dpi / 72.0));
}

// The left (or top) edge that centres an extent of inner within outer.
[[nodiscard]] constexpr int CentredStart(int outer, int inner) noexcept { return (outer - inner) / 2; }

}  // namespace kavelin::ui
