#include "platform/win32/win32_task_scheduler.h"

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

#include <functional>
#include <string>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

namespace {

// An interface pointer, released when it goes.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  Interface* operator->() const noexcept { return pointer_; }
  Interface** Put() noexcept { return &pointer_; }
  void** PutVoid() noexcept { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// A BSTR, freed when it goes; empty when it could not be made.
class Bstr {
 public:
  explicit Bstr(const std::wstring& text) noexcept
      : value_(::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~Bstr() { ::SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  [[nodiscard]] BSTR Get() const noexcept { return value_; }

 private:
  BSTR value_;
};

// COM on this thread for the guard's lifetime, unless the thread has it.
class ComScope {
 public:
  ComScope() noexcept : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  [[nodiscard]] bool Usable() const noexcept { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

bool IsNotFound(HRESULT result) noexcept {
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// Runs work on the scheduler's root folder.
TaskStatus WithRootFolder(const std::function<TaskStatus(ITaskFolder&)>& work) noexcept {
  try {
    const ComScope com;
    if (!com.Usable()) return TaskStatus::Failed;
    ComPtr<ITaskService> service;
    if (FAILED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  service.PutVoid()))) {
      return TaskStatus::Failed;
    }
    VARIANT none;
    ::VariantInit(&none);
    if (FAILED(service->Connect(none, none, none, none))) return TaskStatus::Failed;
    const Bstr root(L"\\");
    ComPtr<ITaskFolder> folder;
    if (root.Get() == nullptr || FAILED(service->GetFolder(root.Get(), folder.Put()))) return TaskStatus::Failed;
    return work(*folder.operator->());
  } catch (...) {
    return TaskStatus::Failed;
  }
}

}  // namespace

TaskStatus Win32TaskScheduler::Register(const std::string& name, const std::string& xml) noexcept {
  return WithRootFolder([&](ITaskFolder& folder) {
    const Bstr taskName(Widen(name));
    const Bstr definition(Widen(xml));
    if (taskName.Get() == nullptr || definition.Get() == nullptr) return TaskStatus::Failed;
    VARIANT none;
    ::VariantInit(&none);
    VARIANT noSddl;
    ::VariantInit(&noSddl);
    ComPtr<IRegisteredTask> task;
    // The task runs with the token of the user logged on, as the definition's
    // principal says: no password is stored.
    const HRESULT result = folder.RegisterTask(taskName.Get(), definition.Get(), TASK_CREATE_OR_UPDATE, none, none,
                                               TASK_LOGON_INTERACTIVE_TOKEN, noSddl, task.Put());
    return SUCCEEDED(result) ? TaskStatus::Done : TaskStatus::Failed;
  });
}

TaskStatus Win32TaskScheduler::Delete(const std::string& name) noexcept {
  return WithRootFolder([&](ITaskFolder& folder) {
    const Bstr taskName(Widen(name));
    if (taskName.Get() == nullptr) return TaskStatus::Failed;
    const HRESULT result = folder.DeleteTask(taskName.Get(), 0);
    if (IsNotFound(result)) return TaskStatus::NotFound;
    return SUCCEEDED(result) ? TaskStatus::Done : TaskStatus::Failed;
  });
}

TaskStatus Win32TaskScheduler::Find(const std::string& name) noexcept {
  return WithRootFolder([&](ITaskFolder& folder) {
    const Bstr taskName(Widen(name));
    if (taskName.Get() == nullptr) return TaskStatus::Failed;
    ComPtr<IRegisteredTask> task;
    const HRESULT result = folder.GetTask(taskName.Get(), task.Put());
    if (IsNotFound(result)) return TaskStatus::NotFound;
    return SUCCEEDED(result) ? TaskStatus::Done : TaskStatus::Failed;
  });
}

}  // namespace kavelin::platform::win32
