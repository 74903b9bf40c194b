#pragma once
#include "platform/task_scheduler.h"

namespace kavelin::platform::win32 {

// Task Scheduler 2.0 through its COM interface, on the calling thread (COM is
// started and ended around each call where the thread has none yet).
class Win32TaskScheduler final : public TaskScheduler {
 public:
  TaskStatus Register(const std::string& name, const std::string& xml) noexcept override;
  TaskStatus Delete(const std::string& name) noexcept override;
  TaskStatus Find(const std::string& name) noexcept override;
  // From the file the scheduler keeps under the system folder's Tasks.
  TaskStatus ReadStored(const std::string& name, std::string& xml) noexcept override;
};

}  // namespace kavelin::platform::win32
