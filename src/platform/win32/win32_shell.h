#pragma once
#include "platform/shell.h"

namespace kavelin::platform::win32 {

class Win32Shell final : public Shell {
 public:
  bool Execute(const std::string& file, const std::string& parameters) noexcept override;
};

}  // namespace kavelin::platform::win32
