#pragma once
#include <cstdint>
#include <string>

#include "platform/native_window.h"

namespace kavelin::platform {

// MessageBox style flags and results, with their Windows values.
inline constexpr std::uint32_t kMbOk = 0x0;
inline constexpr std::uint32_t kMbYesNo = 0x4;
inline constexpr std::uint32_t kMbIconQuestion = 0x20;
inline constexpr std::uint32_t kMbIconWarning = 0x30;
inline constexpr std::uint32_t kMbIconInformation = 0x40;
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows a modal message box; returns the button chosen (kIdYes, ...), 0 on failure.
  virtual int Show(NativeWindow owner, const std::string& text, const std::string& title,
                   std::uint32_t flags) noexcept = 0;
};

}  // namespace kavelin::platform
