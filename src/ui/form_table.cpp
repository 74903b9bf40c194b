#include "ui/form_table.h"

namespace kavelin::ui {

const ControlSpec* FindControl(std::span<const ControlSpec> controls, std::string_view name, int index) noexcept {
  for (const auto& control : controls) {
    if (control.Name == name && control.Index == index) return &control;
  }
  return nullptr;
}

TwipsRect PlaceOnForm(std::span<const ControlSpec> controls, const ControlSpec& control) noexcept {
  TwipsRect place{control.Left, control.Top, control.Width, control.Height};
  const ControlSpec* container = control.Container ? FindControl(controls, control.Container) : nullptr;
  // Frames nest only a few deep; the bound also ends a table that names itself.
  for (int depth = 0; container != nullptr && depth < 8; ++depth) {
    place.Left += container->Left;
    place.Top += container->Top;
    container = container->Container ? FindControl(controls, container->Container) : nullptr;
  }
  return place;
}

}  // namespace kavelin::ui
