/*
 * Declares the Windows message box, which returns the pressed button's id, or 0 on failure.
 */
#pragma once
#include "platform/message_box.h"

namespace kavelin::platform::win32 {

class Win32MessageBoxes final : public MessageBoxes {
 public:
  int Show(NativeWindow owner, const std::string& text, const std::string& title,
           std::uint32_t flags) noexcept override;
};

}  // namespace kavelin::platform::win32
