#include "platform/win32/win32_processes.h"

#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image_headers.h"
#include "platform/win32/nt_process_layouts.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/wow64_peb.h"

namespace kavelin::platform::win32 {
namespace {

// Longest path the wide API hands out.
constexpr DWORD kLongestPath = 32768;

// Wine lists a process that is still starting with an unfilled creation time
// (bytes of 0x55, a date some 19,000 years ahead). No true creation time lies
// beyond the year 3000, whatever the clock was set to: such a time is not
// known yet.
constexpr std::uint64_t kLatestCreationTime = 0x0620'751E'302C'8000ull;  // 1 January 3000

std::uint64_t KnownCreationTime(std::uint64_t time) noexcept { return time > kLatestCreationTime ? 0 : time; }

UniqueKernelHandle OpenProcessFor(DWORD access, std::uint32_t pid) noexcept {
  return UniqueKernelHandle(OpenProcess(access, FALSE, pid));
}

bool ReadRemote(HANDLE process, const void* address, void* buffer, SIZE_T size) noexcept {
  SIZE_T got = 0;
  return ReadProcessMemory(process, address, buffer, size, &got) && got == size;
}

// The PEB's address as ProcessBasicInformation gives it; 0 when it does not.
std::uintptr_t BasicPeb(HANDLE process) noexcept {
  PROCESS_BASIC_INFORMATION basic{};
  if (!NT_SUCCESS(NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr))) {
    return 0;
  }
  return reinterpret_cast<std::uintptr_t>(basic.PebBaseAddress);
}

// Where the PEB of the process lies, in the layout of this build; false when
// it cannot be known or is laid out for another pointer size.
bool FindPeb(HANDLE process, const void*& peb) noexcept {
#if !defined(_WIN64)
  // A 32-bit program under 64-bit Windows: a 32-bit target has a PEB of our
  // layout; a 64-bit one has none we can read.
  BOOL selfIsWow64 = FALSE;
  if (IsWow64Process(GetCurrentProcess(), &selfIsWow64) && selfIsWow64) {
    ULONG_PTR wow64Answer = 0;
    const NTSTATUS status =
        NtQueryInformationProcess(process, ProcessWow64Information, &wow64Answer, sizeof wow64Answer, nullptr);
    if (!NT_SUCCESS(status) || wow64Answer == 0) return false;
    const std::uintptr_t found = Wow64PebOf(wow64Answer, wow64Answer < kLowestMappedAddress ? BasicPeb(process) : 0);
    if (found == 0) return false;
    peb = reinterpret_cast<const void*>(found);
    return true;
  }
#endif
  const std::uintptr_t found = BasicPeb(process);
  if (found == 0) return false;
  peb = reinterpret_cast<const void*>(found);
  return true;
}

}  // namespace

std::uint32_t Win32Processes::CurrentProcessId() noexcept { return GetCurrentProcessId(); }

std::uint64_t Win32Processes::CurrentTime() noexcept {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

bool Win32Processes::ListProcesses(std::vector<ProcessEntry>& entries) noexcept {
  try {
    if (table_.empty()) table_.resize(256 * 1024);
    NTSTATUS status = kStatusInfoLengthMismatch;
    // The table can grow between the size query and the next call: ask again.
    for (int attempt = 0; attempt < 8 && status == kStatusInfoLengthMismatch; ++attempt) {
      ULONG needed = 0;
      status =
          NtQuerySystemInformation(SystemProcessInformation, table_.data(), static_cast<ULONG>(table_.size()), &needed);
      if (status == kStatusInfoLengthMismatch) table_.resize(std::max<std::size_t>(needed, table_.size()) + 64 * 1024);
    }
    if (!NT_SUCCESS(status)) return false;

    std::vector<ProcessEntry> listed;
    listed.reserve(entries.capacity());
    std::size_t offset = 0;
    while (offset + sizeof(ProcessInformationHead) <= table_.size()) {
      ProcessInformationHead head;
      std::memcpy(&head, table_.data() + offset, sizeof head);
      listed.push_back({static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(head.UniqueProcessId)),
                        static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(head.InheritedFromUniqueProcessId)),
                        KnownCreationTime(head.CreateTime)});
      if (head.NextEntryOffset == 0) break;
      offset += head.NextEntryOffset;
    }
    entries.swap(listed);
    return true;
  } catch (...) {
    return false;
  }
}

bool Win32Processes::QueryCreationTime(std::uint32_t pid, std::uint64_t& creationTime) noexcept {
  const UniqueKernelHandle process = OpenProcessFor(PROCESS_QUERY_LIMITED_INFORMATION, pid);
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!process || !GetProcessTimes(process.Get(), &created, &exited, &kernel, &user)) return false;
  const std::uint64_t time = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  if (KnownCreationTime(time) == 0) return false;
  creationTime = time;
  return true;
}

bool Win32Processes::QueryParentPid(std::uint32_t pid, NtStatus& status, std::uint32_t& parentPid) noexcept {
  const UniqueKernelHandle process = OpenProcessFor(PROCESS_QUERY_LIMITED_INFORMATION, pid);
  if (!process) return false;
  PROCESS_BASIC_INFORMATION basic{};
  const NTSTATUS result =
      NtQueryInformationProcess(process.Get(), ProcessBasicInformation, &basic, sizeof basic, nullptr);
  status = result;
  if (NT_SUCCESS(result)) parentPid = static_cast<std::uint32_t>(basic.InheritedFromUniqueProcessId);
  return true;
}

bool Win32Processes::QueryImageName(std::uint32_t pid, std::string& path) noexcept {
  try {
    const UniqueKernelHandle process = OpenProcessFor(PROCESS_QUERY_LIMITED_INFORMATION, pid);
    if (!process) return false;
    std::wstring buffer(kLongestPath, L'\0');
    DWORD length = kLongestPath;
    if (!QueryFullProcessImageNameW(process.Get(), 0, buffer.data(), &length) || length == 0) return false;
    buffer.resize(length);
    path = Narrow(buffer);
    return true;
  } catch (...) {
    return false;
  }
}

bool Win32Processes::QueryMainModulePath(std::uint32_t pid, std::string& path) noexcept {
  try {
    const UniqueKernelHandle process = OpenProcessFor(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, pid);
    if (!process) return false;
    std::wstring buffer(kLongestPath, L'\0');
    const DWORD length = GetModuleFileNameExW(process.Get(), nullptr, buffer.data(), kLongestPath);
    if (length == 0 || length >= kLongestPath) return false;
    buffer.resize(length);
    path = Narrow(buffer);
    return true;
  } catch (...) {
    return false;
  }
}

bool Win32Processes::ReadCommandLine(std::uint32_t pid, std::string& commandLine) noexcept {
  try {
    const UniqueKernelHandle process = OpenProcessFor(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, pid);
    if (!process) return false;
    // PEB -> ProcessParameters -> CommandLine, a counted UTF-16 string.
    const void* peb = nullptr;
    if (!FindPeb(process.Get(), peb)) return false;
    const auto* pebBytes = static_cast<const std::byte*>(peb);
    PRTL_USER_PROCESS_PARAMETERS parameters = nullptr;
    if (!ReadRemote(process.Get(), pebBytes + offsetof(PEB, ProcessParameters), &parameters, sizeof parameters) ||
        parameters == nullptr) {
      return false;
    }
    UNICODE_STRING text{};
    const auto* parameterBytes = reinterpret_cast<const std::byte*>(parameters);
    if (!ReadRemote(process.Get(), parameterBytes + offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine), &text,
                    sizeof text)) {
      return false;
    }
    std::wstring wide(text.Length / sizeof(wchar_t), L'\0');
    if (!wide.empty() && !ReadRemote(process.Get(), text.Buffer, wide.data(), wide.size() * sizeof(wchar_t))) {
      return false;
    }
    commandLine = Narrow(wide);
    return true;
  } catch (...) {
    return false;
  }
}

namespace {

// The kernel's answer, from Windows 8 on, to whether a file (its handle the
// input) is the one a process's image was mapped from: success when it is,
// STATUS_UNSUCCESSFUL when it is another file. Other systems (Windows 7,
// Wine) do not know the class.
constexpr auto kProcessImageFileMapping = static_cast<PROCESSINFOCLASS>(44);
constexpr NTSTATUS kStatusUnsuccessful = static_cast<NTSTATUS>(0xC0000001L);

// The image's first page, read from the process at its image base (from its PEB).
bool ReadImageHeaders(HANDLE process, std::vector<std::byte>& page) noexcept {
  try {
    const void* peb = nullptr;
    if (!FindPeb(process, peb)) return false;
    const void* imageBase = nullptr;
    // The PEB's ImageBaseAddress: the second of Reserved3 in the documented layout.
    const auto* pebBytes = static_cast<const std::byte*>(peb);
    if (!ReadRemote(process, pebBytes + offsetof(PEB, Reserved3) + sizeof(PVOID), &imageBase, sizeof imageBase) ||
        imageBase == nullptr) {
      return false;
    }
    page.resize(kImageHeaderPage);
    return ReadRemote(process, imageBase, page.data(), page.size());
  } catch (...) {
    return false;
  }
}

}  // namespace

ImageMatch Win32Processes::MatchImage(std::uint32_t pid, File& file) noexcept {
  try {
    const UniqueKernelHandle process = OpenProcessFor(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, pid);
    if (!process) return ImageMatch::Unknown;
    HANDLE native = NativeHandleOf(file);
    if (native == nullptr) return ImageMatch::Unknown;
    const NTSTATUS status =
        NtQueryInformationProcess(process.Get(), kProcessImageFileMapping, &native, sizeof native, nullptr);
    if (status == 0) return ImageMatch::Same;
    if (status == kStatusUnsuccessful) return ImageMatch::Different;
    // Not known to this system (or refused): compare the headers instead.
    std::vector<std::byte> inMemory;
    if (!ReadImageHeaders(process.Get(), inMemory)) return ImageMatch::Unknown;
    std::vector<std::byte> inFile(kImageHeaderPage);
    std::size_t got = 0;
    if (!file.ReadAt(0, inFile, got)) return ImageMatch::Unknown;
    inFile.resize(got);
    return SameImageHeaders(inMemory, inFile) ? ImageMatch::Same : ImageMatch::Different;
  } catch (...) {
    return ImageMatch::Unknown;
  }
}

namespace {

class Win32ThreadHandle final : public ThreadHandle {
 public:
  Win32ThreadHandle(UniqueKernelHandle thread, std::uint32_t tid) noexcept : thread_(std::move(thread)), tid_(tid) {}

  std::uint32_t Tid() const noexcept override { return tid_; }

  bool Suspend(std::uint32_t& previousCount) noexcept override {
    const DWORD previous = SuspendThread(thread_.Get());
    if (previous == static_cast<DWORD>(-1)) return false;
    previousCount = previous;
    return true;
  }

  bool Resume(std::uint32_t& previousCount) noexcept override {
    const DWORD previous = ResumeThread(thread_.Get());
    if (previous == static_cast<DWORD>(-1)) return false;
    previousCount = previous;
    return true;
  }

  bool SuspendCount(std::uint32_t& count) noexcept override {
    if (askable_) {
      ULONG asked = 0;
      const NTSTATUS status =
          NtQueryInformationThread(thread_.Get(), kThreadSuspendCount, &asked, sizeof asked, nullptr);
      if (NT_SUCCESS(status)) {
        count = asked;
        return true;
      }
      // A system older than the question will not answer it later either.
      if (status == kStatusInvalidInfoClass || status == kStatusNotImplemented) askable_ = false;
    }
    std::uint32_t previous = 0;
    std::uint32_t ignored = 0;
    if (!Suspend(previous)) return false;
    (void)Resume(ignored);
    count = previous;
    return true;
  }

  bool Ended() noexcept override { return WaitForSingleObject(thread_.Get(), 0) == WAIT_OBJECT_0; }

 private:
  UniqueKernelHandle thread_;
  std::uint32_t tid_;
  bool askable_ = true;
};

class Win32ProcessHandle final : public ProcessHandle {
 public:
  Win32ProcessHandle(UniqueKernelHandle process, std::uint32_t pid) noexcept
      : process_(std::move(process)), pid_(pid) {}

  std::uint32_t Pid() const noexcept override { return pid_; }

  bool CreationTime(std::uint64_t& creationTime) noexcept override {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process_.Get(), &created, &exited, &kernel, &user)) return false;
    const std::uint64_t time = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    if (KnownCreationTime(time) == 0) return false;
    creationTime = time;
    return true;
  }

  bool OpenThreads(std::vector<std::unique_ptr<ThreadHandle>>& threads, bool& allOpened) noexcept override {
    try {
      std::vector<std::unique_ptr<ThreadHandle>> opened;
      bool all = true;
      // Straight from the process object: no thread of another process can
      // slip in, as it could between reading the process table and opening
      // a thread by its ID. Each step goes on from the handle of the last
      // thread, which stays open meanwhile.
      UniqueKernelHandle passed;  // a thread walked past: its ID unread, or not to be suspended by Kavelin
      HANDLE previous = nullptr;
      for (;;) {
        HANDLE next = nullptr;
        NTSTATUS status = NtGetNextThread(process_.Get(), previous, kThreadAccess, 0, 0, &next);
        if (status == kStatusNoMoreEntries) break;
        if (status == kStatusAccessDenied) {
          // A thread whose own access rules keep Kavelin from suspending it
          // (its creator gave it a DACL of its own): it runs out of reach.
          // Whatever right is left (its owner's, at least) still carries
          // the walk on to the threads after it.
          all = false;
          status = NtGetNextThread(process_.Get(), previous, MAXIMUM_ALLOWED, 0, 0, &next);
          if (!NT_SUCCESS(status)) break;  // no step past it: the threads after it go unseen
          passed = UniqueKernelHandle(next);
          previous = next;
          continue;
        }
        if (!NT_SUCCESS(status)) {
          if (previous != nullptr) {
            all = false;  // the rest of the walk went unseen
            break;
          }
          return false;
        }
        UniqueKernelHandle thread(next);
        previous = next;
        const DWORD tid = GetThreadId(next);
        if (tid == 0) {
          passed = std::move(thread);
          continue;
        }
        opened.push_back(std::make_unique<Win32ThreadHandle>(std::move(thread), tid));
      }
      threads.swap(opened);
      allOpened = all;
      return true;
    } catch (...) {
      return false;
    }
  }

  bool Terminate(std::uint32_t exitCode) noexcept override {
    // The end is carried out after the call returns: wait a moment for it, so
    // that "ended" is a fact and not a request.
    if (!TerminateProcess(process_.Get(), exitCode) && !Ended()) return false;
    return WaitForSingleObject(process_.Get(), kTerminateWaitMs) == WAIT_OBJECT_0 || Ended();
  }

  bool RequestEnd(std::uint32_t exitCode) noexcept override {
    return TerminateProcess(process_.Get(), exitCode) != FALSE || Ended();
  }

  bool Ended() noexcept override { return WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0; }

 private:
  static constexpr DWORD kTerminateWaitMs = 1000;
  static constexpr ACCESS_MASK kThreadAccess = THREAD_SUSPEND_RESUME | THREAD_QUERY_INFORMATION | SYNCHRONIZE;
  UniqueKernelHandle process_;
  std::uint32_t pid_;
};

}  // namespace

std::unique_ptr<ProcessHandle> Win32Processes::Open(std::uint32_t pid) noexcept {
  try {
    // Its threads are listed through it, which needs the full query right.
    UniqueKernelHandle process = OpenProcessFor(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, pid);
    if (!process) return nullptr;
    return std::make_unique<Win32ProcessHandle>(std::move(process), pid);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace kavelin::platform::win32
