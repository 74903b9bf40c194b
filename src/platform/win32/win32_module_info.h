/*
 * Declares the Windows lookup of the running executable's full path.
 */
#pragma once
#include "platform/module_info.h"

namespace kavelin::platform::win32 {

class Win32ModuleInfo final : public ModuleInfo {
 public:
  bool GetExecutablePath(std::string& path) noexcept override;
};

}  // namespace kavelin::platform::win32
