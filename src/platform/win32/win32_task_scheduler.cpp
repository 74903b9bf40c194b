/*
 * Registers, deletes and looks up tasks in the Task Scheduler's root folder through its COM
 * interface, and reads a task's stored XML directly from the scheduler's file. Each COM operation
 * goes through WithRootFolder, which starts COM, connects the service, opens the root folder and
 * passes it to the work. The small wrappers release interfaces, free BSTRs and end COM as the
 * scope unwinds. Every outcome is a TaskStatus, with NotFound kept apart from Failed, and no
 * exception leaves a public method.
 */
#include "platform/win32/win32_task_scheduler.h"

#include <windows.h>
#include <oleauto.h>
#include <taskschd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/unique_handle.h"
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
  // Put and PutVoid hand the slot to a creating call, and each is used here on an empty ComPtr, so
  // nothing held is overwritten.
  Interface** Put() noexcept { return &pointer_; }
  void** PutVoid() noexcept { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// A BSTR, freed when it goes; empty when it could not be made.
class Bstr {
 public:
  // The explicit length keeps embedded nulls, and a failed allocation leaves a null value that
  // every caller checks.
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
    // Both S_OK and S_FALSE (COM already started on the thread) count as success and each is owed
    // one CoUninitialize, while a failure is owed none.
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  // RPC_E_CHANGED_MODE means the thread already runs COM in another apartment, so COM can be used
  // but this guard must not end it.
  [[nodiscard]] bool Usable() const noexcept { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// These are the codes the scheduler gives for a task or folder that is not there.
bool IsNotFound(HRESULT result) noexcept {
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
}

// Runs work on the scheduler's root folder.
TaskStatus WithRootFolder(const std::function<TaskStatus(ITaskFolder&)>& work) noexcept {
  try {
    // Declared first so that it is destroyed last, after the folder and the service have been
    // released.
    const ComScope com;
    if (!com.Usable()) return TaskStatus::Failed;
    ComPtr<ITaskService> service;
    if (FAILED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                  service.PutVoid()))) {
      return TaskStatus::Failed;
    }
    // An empty VARIANT for each Connect argument connects to the local machine as the current
    // user.
    VARIANT none;
    ::VariantInit(&none);
    if (FAILED(service->Connect(none, none, none, none))) return TaskStatus::Failed;
    const Bstr root(L"\\");
    ComPtr<ITaskFolder> folder;
    // "\\" names the scheduler's root folder, and a BSTR that could not be made counts as a
    // failure.
    if (root.Get() == nullptr || FAILED(service->GetFolder(root.Get(), folder.Put()))) return TaskStatus::Failed;
    return work(*folder.operator->());
  } catch (...) {
    return TaskStatus::Failed;
  }
}

// Where the scheduler keeps the tasks of its root folder, one file each, in
// the native system folder: a 32-bit Kavelin under 64-bit Windows reaches it
// through Sysnative (System32 is redirected for it).
bool StoreFolder(std::wstring& folder) {
  BOOL wow64 = FALSE;
  if (!::IsWow64Process(::GetCurrentProcess(), &wow64)) return false;
  wchar_t path[MAX_PATH] = {};
  // Under WOW64 the result is the Windows directory followed by Sysnative, as in
  // C:\Windows\Sysnative\Tasks; otherwise it is the system directory followed by Tasks.
  const UINT length = wow64 ? ::GetWindowsDirectoryW(path, MAX_PATH) : ::GetSystemDirectoryW(path, MAX_PATH);
  // A result of MAX_PATH or more means the buffer was too small, and 0 means the call failed.
  if (length == 0 || length >= MAX_PATH) return false;
  folder = std::wstring(path, length) + (wow64 ? L"\\Sysnative\\Tasks" : L"\\Tasks");
  return true;
}

// A stored definition is UTF-16 with its mark (as the scheduler writes it) or UTF-8.
std::string DefinitionText(const std::vector<char>& bytes) {
  // FF FE marks little-endian UTF-16.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // The two mark bytes are skipped and an odd last byte is dropped, so 7 bytes give (7 - 2) / 2
    // = 2 characters.
    std::wstring wide((bytes.size() - 2) / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), bytes.data() + 2, wide.size() * sizeof(wchar_t));
    return Narrow(wide);
  }
  std::size_t start = 0;
  // The UTF-8 mark EF BB BF is skipped, and any other text is taken as it stands.
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
    start = 3;
  }
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
}

}  // namespace

TaskStatus Win32TaskScheduler::ReadStored(const std::string& name, std::string& xml) noexcept {
  // A definition is a few kilobytes; more is no task of Kavelin's.
  constexpr DWORD kMostRead = 1 << 20;
  try {
    std::wstring folder;
    if (!StoreFolder(folder)) return TaskStatus::Failed;
    const std::wstring path = folder + L"\\" + Widen(name);
    const UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      const DWORD error = ::GetLastError();
      // A missing file or folder means the task is not stored, which is reported as NotFound
      // rather than as a failure.
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TaskStatus::NotFound : TaskStatus::Failed;
    }
    LARGE_INTEGER size{};
    // Anything over 1 MiB fails without being read.
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMostRead) return TaskStatus::Failed;
    std::vector<char> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file skips ReadFile and gives empty XML, while a short read fails.
    if (!bytes.empty() && (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
      return TaskStatus::Failed;
    }
    xml = DefinitionText(bytes);
    return TaskStatus::Done;
  } catch (...) {
    return TaskStatus::Failed;
  }
}

TaskStatus Win32TaskScheduler::Register(const std::string& name, const std::string& xml) noexcept {
  // TASK_CREATE_OR_UPDATE replaces a task of the same name instead of failing.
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
    // A task that is not there is reported as NotFound, kept apart from other failures.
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
    // The task is fetched only to learn whether it exists, and it is released when the scope ends.
    const HRESULT result = folder.GetTask(taskName.Get(), task.Put());
    if (IsNotFound(result)) return TaskStatus::NotFound;
    return SUCCEEDED(result) ? TaskStatus::Done : TaskStatus::Failed;
  });
}

}  // namespace kavelin::platform::win32
