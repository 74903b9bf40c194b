/*
 * Declares the Win32 SystemPaths, which gives the Windows and system directories and the long form
 * of a path.
 */
#pragma once
#include "platform/system_paths.h"

namespace kavelin::platform::win32 {

class Win32SystemPaths final : public SystemPaths {
 public:
  bool WindowsDirectory(std::string& path) noexcept override;
  bool SystemDirectory(std::string& path) noexcept override;
  bool LongPathName(const std::string& path, std::string& longPath) noexcept override;
};

}  // namespace kavelin::platform::win32
