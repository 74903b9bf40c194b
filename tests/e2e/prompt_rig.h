#pragma once
// The watch's helper program as the end-to-end cases start it, and the
// decision prompt as they read and answer it.
#include <windows.h>

#include <cstddef>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "../watch/helper/watch_helper_shared.h"
#include "kavelin_driver.h"
#include "platform/win32/wide_text.h"
#include "ui/text_fit.h"

namespace kavelin::e2e {

inline std::wstring LongPathOf(const std::wstring& path) {
  wchar_t longPath[MAX_PATH + 1] = {};
  const DWORD length = ::GetLongPathNameW(path.c_str(), longPath, MAX_PATH);
  return length > 0 && length <= MAX_PATH ? std::wstring(longPath, length) : path;
}

inline std::wstring OwnPath() {
  wchar_t self[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  return LongPathOf(self);
}

// A copy of the helper in the test's folder, under the name given (folders
// included), and the shared memory its copies count in.
class HelperProgram {
 public:
  HelperProgram(const TempFolder& folder, const std::wstring& name) : path_(folder.PathOf(name)) {
    for (std::size_t slash = path_.find(L'\\', folder.Path().size() + 1); slash != std::wstring::npos;
         slash = path_.find(L'\\', slash + 1)) {
      ::CreateDirectoryW(path_.substr(0, slash).c_str(), nullptr);
    }
    copied_ = ::CopyFileW(BuiltHelperPath().c_str(), path_.c_str(), FALSE) != FALSE;
    path_ = LongPathOf(path_);
  }
  [[nodiscard]] bool Copied() const noexcept { return copied_; }
  [[nodiscard]] const std::wstring& Path() const noexcept { return path_; }

 private:
  std::wstring path_;
  bool copied_ = false;
};

// One running copy of the helper, started by the test, counting in its own
// shared memory; ended when the object goes. The test is its launcher and
// keeps the handle of its first thread, as CreateProcess gives it.
class HelperRun {
 public:
  // parentPid, when given, is named as the helper's parent in place of the
  // test (PROC_THREAD_ATTRIBUTE_PARENT_PROCESS), as any program may do;
  // suspended starts it with CREATE_SUSPENDED; threadAttributes, when
  // given, are its first thread's (a DACL of the launcher's choosing).
  HelperRun(const HelperProgram& program, const std::wstring& commands, DWORD parentPid = 0, bool suspended = false,
            SECURITY_ATTRIBUTES* threadAttributes = nullptr) {
    static int serial = 0;
    const std::wstring map =
        L"kavelin-prompt-e2e-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    mapping_ =
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(WatchHelperShared), map.c_str());
    if (mapping_ != nullptr) {
      shared_ = static_cast<WatchHelperShared*>(
          ::MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(WatchHelperShared)));
    }
    std::wstring line = L"\"" + program.Path() + L"\" --map " + map + L" " + commands;
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    HANDLE parent = parentPid != 0 ? ::OpenProcess(PROCESS_CREATE_PROCESS, FALSE, parentPid) : nullptr;
    SIZE_T listSize = 0;
    std::vector<std::byte> list;
    DWORD flags = suspended ? CREATE_SUSPENDED : 0;
    if (parent != nullptr) {
      ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
      list.resize(listSize);
      startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
      if (::InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &listSize) &&
          ::UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &parent,
                                      sizeof parent, nullptr, nullptr)) {
        flags |= EXTENDED_STARTUPINFO_PRESENT;
      }
    }
    PROCESS_INFORMATION info{};
    const BOOL created = ::CreateProcessW(program.Path().c_str(), line.data(), nullptr, threadAttributes, FALSE, flags,
                                          nullptr, nullptr, &startup.StartupInfo, &info);
    if ((flags & EXTENDED_STARTUPINFO_PRESENT) != 0) ::DeleteProcThreadAttributeList(startup.lpAttributeList);
    if (parent != nullptr) ::CloseHandle(parent);
    if (created) {
      thread_ = info.hThread;
      process_ = info.hProcess;
      pid_ = info.dwProcessId;
    }
  }
  ~HelperRun() {
    if (thread_ != nullptr) ::CloseHandle(thread_);
    if (process_ != nullptr) {
      ::TerminateProcess(process_, 1);
      ::WaitForSingleObject(process_, 5000);
      ::CloseHandle(process_);
    }
    if (const DWORD child = ChildPid()) {
      if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, child)) {
        ::TerminateProcess(process, 1);
        ::CloseHandle(process);
      }
    }
    if (shared_ != nullptr) ::UnmapViewOfFile(shared_);
    if (mapping_ != nullptr) ::CloseHandle(mapping_);
  }
  HelperRun(const HelperRun&) = delete;
  HelperRun& operator=(const HelperRun&) = delete;

  [[nodiscard]] bool Started() const noexcept { return process_ != nullptr && shared_ != nullptr; }
  [[nodiscard]] DWORD Pid() const noexcept { return pid_; }
  [[nodiscard]] HANDLE Process() const noexcept { return process_; }
  // Its first thread, as its launcher may resume it.
  [[nodiscard]] HANDLE Thread() const noexcept { return thread_; }
  // That thread's suspend count, asked the way its launcher can.
  [[nodiscard]] DWORD ThreadSuspendCount() const noexcept {
    const DWORD count = ::SuspendThread(thread_);
    ::ResumeThread(thread_);
    return count;
  }
  [[nodiscard]] DWORD ChildPid() const noexcept { return shared_ ? static_cast<DWORD>(shared_->ChildPid) : 0; }
  [[nodiscard]] std::int64_t Counter() const noexcept { return shared_ ? shared_->Counter : 0; }
  // Releases a helper waiting in --await-go.
  void Go() const noexcept {
    if (shared_ != nullptr) shared_->Go = 1;
  }
  // Whether the count goes on over a short while.
  [[nodiscard]] bool Counting() const {
    const std::int64_t before = Counter();
    std::this_thread::sleep_for(400ms);
    return Counter() != before;
  }
  [[nodiscard]] bool Ended(std::chrono::milliseconds timeout = 10s) const {
    return ::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
  }
  [[nodiscard]] DWORD ExitCode() const noexcept {
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  HANDLE mapping_ = nullptr;
  WatchHelperShared* shared_ = nullptr;
  HANDLE thread_ = nullptr;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// Ends a process by PID, for a parent that only Kavelin should have ended.
inline bool ProcessEnded(DWORD pid, DWORD& exitCode, std::chrono::milliseconds timeout = 10s) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return true;  // gone already
  const bool ended = ::WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
  ::GetExitCodeProcess(process, &exitCode);
  ::CloseHandle(process);
  return ended;
}

// The decision prompt on screen: its labels are read by the fixed text before them.
class PromptWindow {
 public:
  explicit PromptWindow(HWND window) : window_(window) {}
  [[nodiscard]] HWND Handle() const noexcept { return window_; }
  // The text of the label that follows the one reading caption (the occurrence given).
  [[nodiscard]] std::wstring After(const wchar_t* caption, int occurrence = 0) const {
    const std::vector<HWND> labels = Children(window_, L"Static");
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
      if (std::wcscmp(WindowText(labels[i]).c_str(), caption) == 0 && occurrence-- == 0) {
        return WindowText(labels[i + 1]);
      }
    }
    return {};
  }
  [[nodiscard]] HWND Label(const wchar_t* caption) const {
    const std::vector<HWND> labels = Children(window_, L"Static");
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
      if (std::wcscmp(WindowText(labels[i]).c_str(), caption) == 0) return labels[i + 1];
    }
    return nullptr;
  }
  [[nodiscard]] std::wstring FileName() const { return After(L"程序>"); }
  [[nodiscard]] std::wstring Parent() const { return After(L"父程序>"); }
  [[nodiscard]] DWORD Pid() const { return static_cast<DWORD>(std::wcstoul(After(L"PID>").c_str(), nullptr, 10)); }

  // Chooses the option, the trust item (when not negative) and the parent's
  // tick, and confirms. Each control reports to the window as its click does;
  // a click made from outside reaches a button only while its window has the
  // focus, which a prompt of another program need not have.
  void Decide(const wchar_t* option, int trustItem = -1, bool killParent = false) const {
    Report(FindChild(window_, L"Button", option), BN_CLICKED, true);
    if (trustItem >= 0) {
      const HWND combo = FindChild(window_, L"ComboBox");
      ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(trustItem), 0);
      Report(combo, CBN_SELCHANGE, true);
    }
    const HWND check = FindChild(window_, L"Button", L"终止父程序进程");
    if ((::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED) != killParent) Report(check, BN_CLICKED, true);
    // Posted: the commit waits and may show a message box before it returns.
    Report(FindChild(window_, L"Button", L"确    定"), BN_CLICKED, false);
  }

 private:
  void Report(HWND control, WORD code, bool wait) const {
    const WPARAM command = MAKEWPARAM(::GetDlgCtrlID(control), code);
    if (wait) {
      // Never hangs the test when Kavelin's window thread does not answer.
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(window_, WM_COMMAND, command, reinterpret_cast<LPARAM>(control), SMTO_ABORTIFHUNG, 5000,
                            &result);
    } else {
      ::PostMessageW(window_, WM_COMMAND, command, reinterpret_cast<LPARAM>(control));
    }
  }

  HWND window_;
};

[[nodiscard]] inline HWND VisiblePrompt(const KavelinProcess& kavelin) {
  const HWND window = kavelin.FindWindowOf(L"frm_Mon", L"Kavelin提示");
  return window != nullptr && ::IsWindowVisible(window) ? window : nullptr;
}

// Whether the prompt shows path: in full, or shortened when it is too wide.
inline bool ShowsPath(const std::wstring& shown, const std::wstring& path) {
  return shown == path || shown == platform::win32::Widen(FitPath(platform::win32::Narrow(path), 40));
}

// Waits until the prompt presents the process pid (showing path, when one is
// given); any other process the prompt presents meanwhile (a program of the
// test machine) is allowed.
inline HWND WaitForPromptOfPid(const KavelinProcess& kavelin, DWORD pid, const std::wstring& path = {},
                               std::chrono::milliseconds timeout = 15s) {
  HWND found = nullptr;
  DWORD decided = 0;
  WaitUntil(
      [&] {
        const HWND window = VisiblePrompt(kavelin);
        if (window == nullptr) return false;
        const PromptWindow prompt(window);
        const DWORD shown = prompt.Pid();
        const bool showsPath = path.empty() || ShowsPath(prompt.FileName(), path);
        if (shown == pid && showsPath) {
          found = window;
          return true;
        }
        // Another process of the same program (a child, an earlier run) is left to the test.
        const bool otherProgram = path.empty() || !showsPath;
        if (shown != 0 && shown != decided && otherProgram) {
          decided = shown;
          prompt.Decide(L"允许");
        }
        return false;
      },
      timeout);
  return found;
}

inline HWND WaitForPromptOf(const KavelinProcess& kavelin, const HelperProgram& program, DWORD pid,
                            std::chrono::milliseconds timeout = 15s) {
  return WaitForPromptOfPid(kavelin, pid, program.Path(), timeout);
}

// The prompt window is made once and hidden between presentations.
inline bool PromptCloses(const KavelinProcess& kavelin) {
  return WaitUntil([&] { return VisiblePrompt(kavelin) == nullptr; }, 5s);
}

}  // namespace kavelin::e2e
