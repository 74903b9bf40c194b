#include "platform/win32/win32_instance_mutex.h"

#include <sddl.h>

#include <memory>
#include <type_traits>

#include "platform/win32/wide_text.h"

namespace kavelin::platform::win32 {

namespace {

// The private namespace of an elevated Kavelin, and its boundary's name.
constexpr const wchar_t* kNamespace = L"Kavelin";

struct BoundaryDeleter {
  void operator()(HANDLE boundary) const noexcept { ::DeleteBoundaryDescriptor(boundary); }
};
using UniqueBoundary = std::unique_ptr<std::remove_pointer_t<HANDLE>, BoundaryDeleter>;

struct LocalDeleter {
  void operator()(void* memory) const noexcept { ::LocalFree(memory); }
};

// A boundary that only a token with the Administrators group enabled meets:
// the full token of an administrator, never its filtered one.
UniqueBoundary AdministratorsBoundary() noexcept {
  HANDLE boundary = ::CreateBoundaryDescriptorW(kNamespace, 0);
  if (boundary == nullptr) return UniqueBoundary();
  BYTE sid[SECURITY_MAX_SID_SIZE] = {};
  DWORD size = sizeof sid;
  // Adding a SID may move the descriptor: the handle is taken back after.
  const bool added = ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size) &&
                     ::AddSIDToBoundaryDescriptor(&boundary, sid);
  UniqueBoundary owned(boundary);
  if (!added) owned.reset();
  return owned;
}

// "S<session>-<user SID>", or empty when either cannot be read.
std::wstring SessionAndUser() {
  DWORD session = 0;
  if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) return {};
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  const UniqueKernelHandle ownToken(token);
  BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  DWORD size = 0;
  if (!::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) return {};
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return {};
  const std::unique_ptr<void, LocalDeleter> ownText(text);
  return L"S" + std::to_wstring(session) + L"-" + text;
}

}  // namespace

bool Win32InstanceMutex::CreateNamed(const std::wstring& name, bool& alreadyExists) noexcept {
  HANDLE handle = ::CreateMutexW(nullptr, TRUE, name.c_str());
  const DWORD error = ::GetLastError();
  if (handle == nullptr) return false;
  mutex_.Reset(handle);
  alreadyExists = error == ERROR_ALREADY_EXISTS;
  return true;
}

bool Win32InstanceMutex::Create(const std::string& name, bool& alreadyExists) noexcept {
  if (mutex_) return false;
  try {
    return CreateNamed(Widen(name), alreadyExists);
  } catch (...) {
    return false;
  }
}

bool Win32InstanceMutex::CreateOutOfReach(const std::string& name, bool elevated, bool& alreadyExists) noexcept {
  if (mutex_) return false;
  try {
    if (!elevated) {
      const std::wstring owner = SessionAndUser();
      return !owner.empty() && CreateNamed(Widen(name) + L"-" + owner, alreadyExists);
    }
    const UniqueBoundary boundary = AdministratorsBoundary();
    if (!boundary) return false;
    // Open to administrators and the system alone; the boundary already keeps
    // every other token from opening it.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;GA;;;BA)(A;;GA;;;SY)", SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
      return false;
    }
    const std::unique_ptr<void, LocalDeleter> ownDescriptor(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE space = ::CreatePrivateNamespaceW(&attributes, boundary.get(), kNamespace);
    // Another elevated copy made it first: open that one.
    if (space == nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
      space = ::OpenPrivateNamespaceW(boundary.get(), kNamespace);
    }
    if (space == nullptr) return false;
    if (!CreateNamed(std::wstring(kNamespace) + L"\\" + Widen(name), alreadyExists)) {
      ::ClosePrivateNamespace(space, 0);
      return false;
    }
    namespace_ = space;
    return true;
  } catch (...) {
    return false;
  }
}

namespace {
// A copy started a moment ago has its main window within this time.
constexpr DWORD kStartingCopyMs = 5000;
constexpr DWORD kAnswerMs = 1000;
constexpr DWORD kPollMs = 100;
}  // namespace

bool Win32InstanceMutex::AnsweringProcesses(const std::string& windowClass, std::vector<std::uint32_t>& pids) noexcept {
  try {
    const std::wstring wide = Widen(windowClass);
    pids.clear();
    const ULONGLONG until = ::GetTickCount64() + kStartingCopyMs;
    for (;;) {
      for (HWND window = ::FindWindowExW(nullptr, nullptr, wide.c_str(), nullptr); window != nullptr;
           window = ::FindWindowExW(nullptr, window, wide.c_str(), nullptr)) {
        DWORD_PTR result = 0;
        if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result) == 0) continue;
        DWORD pid = 0;
        ::GetWindowThreadProcessId(window, &pid);
        if (pid != 0) pids.push_back(pid);
      }
      if (!pids.empty() || ::GetTickCount64() >= until) return true;
      ::Sleep(kPollMs);
    }
  } catch (...) {
    return false;
  }
}

void Win32InstanceMutex::Release() noexcept {
  if (mutex_) {
    ::ReleaseMutex(mutex_.Get());
    mutex_.Reset();
  }
  if (namespace_ != nullptr) {
    ::ClosePrivateNamespace(namespace_, 0);
    namespace_ = nullptr;
  }
}

}  // namespace kavelin::platform::win32
