#pragma once
#include "platform/clipboard.h"

namespace kavelin::platform::win32 {

// Plain text goes on the clipboard as CF_UNICODETEXT; Windows offers it to
// programs that ask for ANSI text too.
class Win32Clipboard final : public Clipboard {
 public:
  bool SetText(const std::string& text) noexcept override;
};

}  // namespace kavelin::platform::win32
