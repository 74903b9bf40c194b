#include "ui/form_table.h"

namespace kavelin::ui {

const ControlSpec* FindControl(std::span<const ControlSpec> controls, ControlId id) noexcept {
  if (!id.IsSet()) return nullptr;
  for (const auto& control : controls) {
    if (control.Id == id) return &control;
  }
  return nullptr;
}

TwipsRect PlaceOnForm(std::span<const ControlSpec> controls, const ControlSpec& control) noexcept {
  TwipsRect place{control.Left, control.Top, control.Width, control.Height};
  const ControlSpec* container = FindControl(controls, control.Container);
  // Frames nest only a few deep; the bound also ends a table that names itself.
  for (int depth = 0; container != nullptr && depth < 8; ++depth) {
    place.Left += container->Left;
    place.Top += container->Top;
    container = FindControl(controls, container->Container);
  }
  return place;
}

}  // namespace kavelin::ui
