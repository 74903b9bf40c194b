#pragma once
#include <cstdint>

#include "platform/launch_observer.h"
#include "platform/shell.h"

namespace kavelin::platform::win32 {

class Win32Shell final : public Shell {
 public:
  // The observer is told before the shell is asked to start a program, and
  // after, of the process it started, as the creating call reports it.
  explicit Win32Shell(LaunchObserver* launches = nullptr) : launches_(launches) {}

  bool StartExplorer(const std::string& parameters) noexcept override;

 private:
  LaunchObserver* launches_;
};

}  // namespace kavelin::platform::win32
