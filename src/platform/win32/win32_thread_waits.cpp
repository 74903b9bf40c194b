#include "platform/win32/win32_thread_waits.h"

#include <windows.h>
#include <wct.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "platform/win32/system_dll_loading.h"

namespace kavelin::platform::win32 {
namespace {

// Values of the Windows SDK's wct.h that the toolchain's copy lacks.
constexpr std::size_t kMostNodes = 16;             // WCT_MAX_NODE_COUNT
constexpr DWORD kFollowIntoOtherProcesses = 0x1;   // WCT_OUT_OF_PROC_FLAG
constexpr DWORD kReadOtherCriticalSections = 0x4;  // WCT_OUT_OF_PROC_CS_FLAG
using ChainNodes = std::array<WAITCHAIN_NODE_INFO, kMostNodes>;

// Looked up by hand: Wine's ADVAPI32 lacks CloseThreadWaitChainSession, and
// a missing import would keep Kavelin from starting there at all.
using OpenSession = HWCT(WINAPI*)(DWORD, PWAITCHAINCALLBACK);
using CloseSession = VOID(WINAPI*)(HWCT);
using GetChain = BOOL(WINAPI*)(HWCT, DWORD_PTR, DWORD, DWORD, LPDWORD, PWAITCHAIN_NODE_INFO, LPBOOL);

struct WaitChainFunctions {
  OpenSession Open = SystemFunction<OpenSession>(L"advapi32.dll", "OpenThreadWaitChainSession");
  CloseSession Close = SystemFunction<CloseSession>(L"advapi32.dll", "CloseThreadWaitChainSession");
  GetChain Get = SystemFunction<GetChain>(L"advapi32.dll", "GetThreadWaitChain");
  [[nodiscard]] bool Usable() const noexcept { return Open != nullptr && Close != nullptr && Get != nullptr; }
};

// A synchronous session: the chain is read from the system's records of
// waits (no COM calls are asked for, which would call into other processes).
class WaitChainSession {
 public:
  explicit WaitChainSession(const WaitChainFunctions& functions) noexcept
      : functions_(functions), session_(functions.Open(0, nullptr)) {}
  ~WaitChainSession() {
    if (session_ != nullptr) functions_.Close(session_);
  }
  WaitChainSession(const WaitChainSession&) = delete;
  WaitChainSession& operator=(const WaitChainSession&) = delete;

  [[nodiscard]] explicit operator bool() const noexcept { return session_ != nullptr; }

  bool Read(DWORD flags, DWORD threadId, ChainNodes& nodes, DWORD& count) const noexcept {
    count = static_cast<DWORD>(nodes.size());
    BOOL cycle = FALSE;
    return functions_.Get(session_, 0, flags, threadId, &count, nodes.data(), &cycle) != FALSE;
  }

 private:
  const WaitChainFunctions& functions_;
  HWCT session_;
};

}  // namespace

WaitChainAnswer Win32ThreadWaits::ProcessesWaitedOn(std::uint32_t threadId,
                                                    std::vector<std::uint32_t>& processes) noexcept {
  static const WaitChainFunctions functions;
  if (!functions.Usable()) return WaitChainAnswer::NotTold;
  const WaitChainSession session(functions);
  if (!session) return WaitChainAnswer::NotTold;
  ChainNodes nodes{};
  DWORD count = 0;
  // Followed into other processes where Kavelin may; else up to the first
  // thread of another process, which is the one the window thread waits on.
  if (!session.Read(kFollowIntoOtherProcesses | kReadOtherCriticalSections, threadId, nodes, count) &&
      !session.Read(0, threadId, nodes, count)) {
    return WaitChainAnswer::NotTold;
  }
  try {
    const DWORD self = GetCurrentProcessId();
    std::vector<std::uint32_t> found;
    for (DWORD i = 0; i < std::min<DWORD>(count, static_cast<DWORD>(nodes.size())); ++i) {
      const WAITCHAIN_NODE_INFO& node = nodes[i];
      if (node.ObjectType != WctThreadType) continue;
      const DWORD pid = node.ThreadObject.ProcessId;
      if (pid == 0 || pid == self || std::find(found.begin(), found.end(), pid) != found.end()) continue;
      found.push_back(pid);
    }
    processes = std::move(found);
  } catch (...) {
    return WaitChainAnswer::NotTold;
  }
  return WaitChainAnswer::Told;
}

}  // namespace kavelin::platform::win32
