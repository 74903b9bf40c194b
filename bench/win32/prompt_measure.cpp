// Measures how soon the decision prompt shows an untrusted program, against
// the real Kavelin.exe under Windows (or Wine):
//
//   kavelin_prompt_measure STARTS
//     Starts Kavelin.exe in a fresh folder (protection on, no rules), then
//     starts the watch helper STARTS times. For each start it takes the time
//     from the moment before CreateProcess to the moment the prompt window is
//     visible and presents that helper's PID, polling every millisecond; then
//     it blocks the helper and waits for the prompt to close. A thread of its
//     own reads the process table every millisecond and notes when the helper
//     first appears in it: Kavelin holds a process only after that, so the
//     time from then to the visible prompt is at least the time from the hold
//     to the visible prompt. Prints every time, the medians and the 95th
//     percentiles, and how long the helper's own code ran before Kavelin
//     held it (its first to its last millisecond stamp).
//
// Built beside the end-to-end rig, whose driver it uses to start and find
// Kavelin's windows.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <cwchar>
#include <string>
#include <vector>

#include "e2e/kavelin_driver.h"
#include "platform/win32/win32_processes.h"
#include "watch/helper/watch_helper_shared.h"

namespace kavelin::e2e {
namespace {

std::int64_t Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

std::int64_t TicksPerSecond() {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}

double Milliseconds(std::int64_t ticks) {
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(TicksPerSecond());
}

// The label after the one reading "PID>": the PID the prompt presents.
DWORD PresentedPid(HWND prompt) {
  const std::vector<HWND> labels = Children(prompt, L"Static");
  for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
    if (std::wcscmp(WindowText(labels[i]).c_str(), L"PID>") == 0)
      return std::wcstoul(WindowText(labels[i + 1]).c_str(), nullptr, 10);
  }
  return 0;
}

void Decide(HWND prompt, const wchar_t* option) {
  ::SendMessageW(FindChild(prompt, L"Button", option), BM_CLICK, 0, 0);
  ClickButton(FindChild(prompt, L"Button", L"确    定"));
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(rank, values.size() - 1)];
}

// Notes when each process first appears in the process table.
class TableWatcher {
 public:
  TableWatcher() {
    platform::win32::Win32Processes processes;
    std::vector<platform::ProcessEntry> running;
    if (processes.ListProcesses(running)) {
      for (const auto& process : running) seen_.insert(process.Pid);
    }
    thread_ = std::thread([this] {
      platform::win32::Win32Processes table;
      std::vector<platform::ProcessEntry> listed;
      while (!stop_) {
        if (table.ListProcesses(listed)) {
          const std::int64_t now = Now();
          const std::lock_guard lock(mutex_);
          for (const auto& process : listed) {
            if (seen_.insert(process.Pid).second) firstListed_[process.Pid] = now;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~TableWatcher() {
    stop_ = true;
    thread_.join();
  }
  std::int64_t FirstListed(DWORD pid) {
    const std::lock_guard lock(mutex_);
    const auto found = firstListed_.find(pid);
    return found == firstListed_.end() ? 0 : found->second;
  }

 private:
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::set<DWORD> seen_;
  std::map<DWORD, std::int64_t> firstListed_;
  std::thread thread_;
};

int Measure(int starts) {
  TempFolder folder;
  const std::wstring helper = folder.PathOf(L"helper.exe");
  if (!::CopyFileW(BuiltHelperPath().c_str(), helper.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot copy the helper\n");
    return 1;
  }
  KavelinProcess kavelin(folder);
  if (!kavelin.WaitUntilGuarding()) {
    std::fprintf(stderr, "Kavelin did not start\n");
    return 1;
  }

  TableWatcher table;
  // The helper counts in memory shared with this program: its stamps tell
  // how long its own code ran before Kavelin held it.
  const std::wstring mapName = L"KavelinPromptMeasure-" + std::to_wstring(::GetCurrentProcessId());
  const HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              sizeof(WatchHelperShared), mapName.c_str());
  auto* shared = mapping == nullptr
                     ? nullptr
                     : static_cast<WatchHelperShared*>(::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (shared == nullptr) {
    std::fprintf(stderr, "cannot share memory with the helper\n");
    return 1;
  }
  std::vector<double> times, fromListed, signatures, ran;
  int shownChecking = 0;
  for (int i = 0; i < starts; ++i) {
    ::ZeroMemory(shared, sizeof *shared);
    std::wstring line = L"\"" + helper + L"\" --map " + mapName + L" --count";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const std::int64_t before = Now();
    if (!::CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      std::fprintf(stderr, "cannot start the helper\n");
      return 1;
    }
    ::CloseHandle(info.hThread);
    HWND prompt = nullptr;
    std::int64_t shown = 0;
    const std::int64_t giveUp = before + 15 * TicksPerSecond();
    while (Now() < giveUp) {
      prompt = kavelin.FindWindowOf(L"frm_Mon", L"Kavelin提示");
      if (prompt != nullptr && ::IsWindowVisible(prompt)) {
        const DWORD pid = PresentedPid(prompt);
        if (pid == info.dwProcessId) {
          shown = Now();
          break;
        }
        if (pid != 0) Decide(prompt, L"允许");  // another program of the machine
      }
      ::Sleep(1);
    }
    if (shown == 0) {
      std::fprintf(stderr, "start %d: no prompt within 15 s\n", i + 1);
      ::TerminateProcess(info.hProcess, 1);
      ::CloseHandle(info.hProcess);
      return 1;
    }
    times.push_back(Milliseconds(shown - before));
    // Held before the prompt shows: the stamps no longer move.
    ran.push_back(shared->First == 0 ? 0.0 : Milliseconds(shared->Stamp - shared->First));
    // The signature line, filled in place once the check is done.
    const auto signatureLine = [&prompt] {
      for (HWND label : Children(prompt, L"Static")) {
        const std::wstring text = WindowText(label);
        if (text.rfind(L"签名>", 0) == 0) return text;
      }
      return std::wstring();
    };
    if (signatureLine() == L"签名>  正在检查…") ++shownChecking;
    std::int64_t signedAt = 0;
    while (Now() < giveUp) {
      if (const std::wstring line = signatureLine(); !line.empty() && line != L"签名>  正在检查…") {
        signedAt = Now();
        break;
      }
      ::Sleep(1);
    }
    if (signedAt != 0) signatures.push_back(Milliseconds(signedAt - before));
    const std::int64_t listed = table.FirstListed(info.dwProcessId);
    if (listed != 0) fromListed.push_back(Milliseconds(shown - listed));
    std::printf("start %2d: %7.1f ms from CreateProcess, %7.1f ms from first listed\n", i + 1, times.back(),
                listed != 0 ? fromListed.back() : -1.0);
    Decide(prompt, L"阻止");
    ::WaitForSingleObject(info.hProcess, 10000);
    ::CloseHandle(info.hProcess);
    WaitUntil(
        [&] {
          const HWND window = kavelin.FindWindowOf(L"frm_Mon");
          return window == nullptr || !::IsWindowVisible(window);
        },
        5s);
    ::Sleep(100);
  }
  std::printf("untrusted start to visible prompt over %d starts: p50 %.1f ms, p95 %.1f ms\n", starts,
              Percentile(times, 0.50), Percentile(times, 0.95));
  std::printf(
      "own code run before held: p50 %.1f ms, p95 %.1f ms, max %.1f ms (%d of %d held before their first "
      "instruction)\n",
      Percentile(ran, 0.50), Percentile(ran, 0.95), *std::max_element(ran.begin(), ran.end()),
      static_cast<int>(std::count(ran.begin(), ran.end(), 0.0)), starts);
  ::UnmapViewOfFile(shared);
  ::CloseHandle(mapping);
  if (!signatures.empty()) {
    std::printf(
        "untrusted start to its signature shown: p50 %.1f ms, p95 %.1f ms (%d of %d prompts showed "
        "\"checking\" first)\n",
        Percentile(signatures, 0.50), Percentile(signatures, 0.95), shownChecking, starts);
  }
  if (!fromListed.empty()) {
    std::printf("first listed (before the hold) to visible prompt: p50 %.1f ms, p95 %.1f ms\n",
                Percentile(fromListed, 0.50), Percentile(fromListed, 0.95));
  }
  return 0;
}

}  // namespace
}  // namespace kavelin::e2e

int wmain(int argc, wchar_t** argv) {
  const int starts = argc > 1 ? std::max(1, static_cast<int>(std::wcstol(argv[1], nullptr, 10))) : 20;
  try {
    return kavelin::e2e::Measure(starts);
  } catch (...) {
    std::fprintf(stderr, "failed\n");
    return 1;
  }
}
