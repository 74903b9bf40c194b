#pragma once
#include "platform/instance_mutex.h"
#include "platform/win32/unique_handle.h"

namespace kavelin::platform::win32 {

class Win32InstanceMutex final : public InstanceMutex {
 public:
  ~Win32InstanceMutex() override { Release(); }
  bool Create(const std::string& name, bool& alreadyExists) noexcept override;
  bool HolderAnswers(const std::string& windowClass) noexcept override;
  void Release() noexcept override;

 private:
  UniqueKernelHandle mutex_;
};

}  // namespace kavelin::platform::win32
