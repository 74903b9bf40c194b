#pragma once
// The About window's logic: its version line and the slide-in of the icon.

#include <string>

namespace kavelin::settings {

// "版本: " followed by major.minor.revision as plain decimal numbers.
[[nodiscard]] std::string AboutVersionText(int major, int minor, int revision);

// The icon enters from the right: it starts beyond the client area and moves
// left one step per timer tick until it reaches its place. Twips throughout.
class AboutSlideIn {
 public:
  static constexpr int kRestLeft = 720;
  static constexpr int kStep = 120;
  static constexpr int kStartBeyond = 4000;

  explicit AboutSlideIn(int clientWidth) : left_(clientWidth + kStartBeyond) {}

  // One tick; returns false once the icon is in place (the timer then stops).
  bool Tick() noexcept;
  [[nodiscard]] int Left() const noexcept { return left_; }

 private:
  int left_;
};

}  // namespace kavelin::settings
