#pragma once
// The NT structures Kavelin reads about other processes, as this build's
// pointer size lays them out. Another process of the same architecture lays
// out its PEB and parameters the same way, so they are read straight into
// these types with ReadProcessMemory. The offsets are those Windows documents
// for each architecture; the asserts keep a header change from moving them.
#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>

namespace kavelin::platform::win32 {

#if defined(_WIN64)
inline constexpr bool kIs64Bit = true;
#else
inline constexpr bool kIs64Bit = false;
#endif

// Six fields: ExitStatus, PebBaseAddress, AffinityMask, BasePriority,
// UniqueProcessId, InheritedFromUniqueProcessId. 24 bytes with 32-bit
// pointers, 48 with 64-bit ones.
static_assert(sizeof(PROCESS_BASIC_INFORMATION) == (kIs64Bit ? 48 : 24));
static_assert(offsetof(PROCESS_BASIC_INFORMATION, PebBaseAddress) == (kIs64Bit ? 8 : 4));
static_assert(offsetof(PROCESS_BASIC_INFORMATION, UniqueProcessId) == (kIs64Bit ? 32 : 16));
static_assert(offsetof(PROCESS_BASIC_INFORMATION, InheritedFromUniqueProcessId) == (kIs64Bit ? 40 : 20));

// The PEB up to ProcessParameters, and the parameters up to CommandLine.
static_assert(offsetof(PEB, ProcessParameters) == (kIs64Bit ? 0x20 : 0x10));
static_assert(offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine) == (kIs64Bit ? 0x70 : 0x40));
static_assert(sizeof(UNICODE_STRING) == (kIs64Bit ? 16 : 8));
static_assert(offsetof(UNICODE_STRING, Buffer) == (kIs64Bit ? 8 : 4));

// The head of one entry of NtQuerySystemInformation(SystemProcessInformation):
// the fields Kavelin reads. Entries follow each other at NextEntryOffset; the
// last one has 0 there. The buffer is copied out field by field, so its
// alignment does not matter.
struct ProcessInformationHead {
  std::uint32_t NextEntryOffset;
  std::uint32_t NumberOfThreads;
  std::uint64_t Reserved[3];
  std::uint64_t CreateTime;
  std::uint64_t UserTime;
  std::uint64_t KernelTime;
  UNICODE_STRING ImageName;
  LONG BasePriority;
  HANDLE UniqueProcessId;
  HANDLE InheritedFromUniqueProcessId;
};
static_assert(offsetof(ProcessInformationHead, CreateTime) == 0x20);
static_assert(offsetof(ProcessInformationHead, ImageName) == 0x38);
static_assert(offsetof(ProcessInformationHead, UniqueProcessId) == (kIs64Bit ? 0x50 : 0x44));
static_assert(offsetof(ProcessInformationHead, InheritedFromUniqueProcessId) == (kIs64Bit ? 0x58 : 0x48));
static_assert(offsetof(ProcessInformationHead, UniqueProcessId) ==
              offsetof(SYSTEM_PROCESS_INFORMATION, UniqueProcessId));
static_assert(offsetof(ProcessInformationHead, CreateTime) == offsetof(SYSTEM_PROCESS_INFORMATION, CreateTime));

inline constexpr NTSTATUS kStatusInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
// The answers of a system that does not know an information class.
inline constexpr NTSTATUS kStatusInvalidInfoClass = static_cast<NTSTATUS>(0xC0000003L);
inline constexpr NTSTATUS kStatusNotImplemented = static_cast<NTSTATUS>(0xC0000002L);
// NtGetNextThread's answer once every thread has been handed out.
inline constexpr NTSTATUS kStatusNoMoreEntries = static_cast<NTSTATUS>(0x8000001AL);
inline constexpr NTSTATUS kStatusAccessDenied = static_cast<NTSTATUS>(0xC0000022L);

// The THREADINFOCLASS that gives a thread's suspend count (Windows 8.1 on;
// Wine answers it too). A ULONG.
inline constexpr THREADINFOCLASS kThreadSuspendCount = static_cast<THREADINFOCLASS>(35);

}  // namespace kavelin::platform::win32

// Exported by ntdll, declared by no public header. Each call opens the
// process's next thread after thread (nullptr: its first) with the access
// asked; the process handle needs PROCESS_QUERY_INFORMATION.
extern "C" {
NTSTATUS NTAPI NtGetNextThread(HANDLE process, HANDLE thread, ACCESS_MASK access, ULONG attributes, ULONG flags,
                               PHANDLE next);
}
