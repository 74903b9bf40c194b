/*
 * Builds the About window's version line and steps the icon's slide-in, one fixed step per tick.
 */
#include "settings/about_model.h"

namespace kavelin::settings {

std::string AboutVersionText(int major, int minor, int revision) {
  return "版本: " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
}

bool AboutSlideIn::Tick() noexcept {
  if (left_ <= kRestLeft) return false;
  left_ -= kStep;
  return true;
}

}  // namespace kavelin::settings
