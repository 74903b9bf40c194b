/*
 * Holds the named mutex that marks a running instance, and for an elevated instance the private
 * namespace it was created in. Release frees both, and the destructor calls it, so they live as
 * long as the object; copying is deleted so that one object alone owns them.
 */
#pragma once
#include <windows.h>

#include "platform/instance_mutex.h"
#include "platform/win32/unique_handle.h"

namespace kavelin::platform::win32 {

class Win32InstanceMutex final : public InstanceMutex {
 public:
  Win32InstanceMutex() = default;
  ~Win32InstanceMutex() override { Release(); }
  Win32InstanceMutex(const Win32InstanceMutex&) = delete;
  Win32InstanceMutex& operator=(const Win32InstanceMutex&) = delete;

  bool Create(const std::string& name, bool& alreadyExists) noexcept override;
  bool CreateOutOfReach(const std::string& name, bool elevated, bool& alreadyExists) noexcept override;
  bool AnsweringProcesses(const std::string& windowClass, std::vector<std::uint32_t>& pids) noexcept override;
  void Release() noexcept override;

 private:
  bool CreateNamed(const std::wstring& name, bool& alreadyExists) noexcept;

  // Created owned by this thread; Create and CreateOutOfReach refuse while it is set.
  UniqueKernelHandle mutex_;
  HANDLE namespace_ = nullptr;  // the private namespace the mutex lives in, if any
};

}  // namespace kavelin::platform::win32
