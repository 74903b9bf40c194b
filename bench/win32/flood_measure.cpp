// Measures Kavelin with many programs waiting at the prompt, against the real
// Kavelin.exe under Windows (or Wine):
//
//   kavelin_flood_measure WAITING...
//     For each count: starts Kavelin.exe in a fresh folder (protection on, no
//     rules) and the watch helper that many times, all at once. A thread of
//     its own sends the main window WM_NULL every 20 ms throughout and keeps
//     how long each answer took: the window thread's answer time while the
//     flood is held and queued, while they wait, and while "全部阻止" ends
//     them. Prints Kavelin's memory before and with all of them waiting, the
//     time until the prompt counts them all, the time "全部阻止" and "是"
//     take to end them all, and the answer times (median, 99th percentile,
//     longest) of each phase.
//   kavelin_flood_measure off:WAITING
//     The same starts with protection off: the answer times while nothing is
//     held, the part of them that is the machine's own (a Wine session
//     starting that many processes at once).
//
// Built beside the end-to-end rig, whose driver it uses to start and find
// Kavelin's windows.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/kavelin_driver.h"
#include "platform/win32/wide_text.h"

namespace kavelin::e2e {
namespace {

using namespace std::chrono_literals;

std::int64_t Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double Milliseconds(std::int64_t ticks) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

// Private bytes where the system reports them (Windows), else the working set (Wine).
double MemoryMiB(DWORD pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (process == nullptr) return -1;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  const BOOL got =
      ::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
  ::CloseHandle(process);
  if (!got) return -1;
  const SIZE_T bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.WorkingSetSize;
  return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Asks the window every 20 ms and keeps each answer time under the phase named last.
class AnswerProbe {
 public:
  explicit AnswerProbe(HWND window) : window_(window), thread_([this] { Run(); }) {}
  ~AnswerProbe() {
    stop_ = true;
    thread_.join();
  }
  void Phase(int phase) { phase_ = phase; }
  void Print(int phase, const char* name) {
    std::vector<double> times;
    {
      const std::lock_guard lock(mutex_);
      times = times_[static_cast<std::size_t>(phase)];
    }
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    std::printf("  window thread %-22s median %7.2f ms  p99 %8.2f ms  longest %8.2f ms  (%zu answers)\n", name,
                times[times.size() / 2], times[times.size() * 99 / 100], times.back(), times.size());
  }

 private:
  void Run() {
    while (!stop_) {
      const std::int64_t sent = Now();
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_BLOCK, 60000, &result);
      const double took = Milliseconds(Now() - sent);
      {
        const std::lock_guard lock(mutex_);
        times_[static_cast<std::size_t>(phase_.load())].push_back(took);
        if (took > 1000) slow_.push_back({Milliseconds(sent - start_), took});
      }
      std::this_thread::sleep_for(20ms);
    }
  }
  HWND window_;
  std::atomic<bool> stop_{false};
  std::atomic<int> phase_{0};
  std::mutex mutex_;
  std::vector<double> times_[4];
  const std::int64_t start_ = Now();
  std::vector<std::pair<double, double>> slow_;  // when asked, from the probe's start, and how long it took

 public:
  void PrintSlow() {
    const std::lock_guard lock(mutex_);
    for (const auto& [at, took] : slow_) std::printf("  no answer for %.0f ms from %.0f ms on\n", took, at);
  }

 private:
  std::thread thread_;
};

bool LabelShown(HWND window, const std::wstring& text) { return FindChild(window, L"Static", text.c_str()) != nullptr; }

int Measure(int waiting, bool protect) {
  TempFolder folder;
  const std::wstring helper = folder.PathOf(L"helper.exe");
  if (!::CopyFileW(BuiltHelperPath().c_str(), helper.c_str(), FALSE)) {
    std::fprintf(stderr, "cannot copy the helper\n");
    return 1;
  }
  folder.Write(L"Set.ini", protect ? "[Set]\r\nInstall=1\r\nShowMessage=0\r\n"
                                   : "[Set]\r\nInstall=1\r\nShowMessage=0\r\nProtect=0\r\n");
  KavelinProcess kavelin(folder, L"/min");
  if (protect ? !kavelin.WaitUntilGuarding() : !kavelin.WaitUntilIdle()) {
    std::fprintf(stderr, "Kavelin did not start\n");
    return 1;
  }
  ::Sleep(500);
  const double before = MemoryMiB(kavelin.Pid());
  AnswerProbe probe(kavelin.MainWindow());
  const std::wstring mapName = L"KavelinFloodMeasure-" + std::to_wstring(::GetCurrentProcessId());
  const HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, mapName.c_str());
  std::vector<HANDLE> started;
  const std::int64_t floodStart = Now();
  probe.Phase(1);
  for (int i = 0; i < waiting; ++i) {
    std::wstring line = L"\"" + helper + L"\" --map " + mapName + L" --count";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      std::fprintf(stderr, "started %d helpers, then CreateProcess failed (%lu)\n", i, ::GetLastError());
      break;
    }
    ::CloseHandle(info.hThread);
    started.push_back(info.hProcess);
  }
  const int count = static_cast<int>(started.size());
  const std::wstring all = L"还有" + std::to_wstring(count - 1) + L"个程序等待处理";
  HWND prompt = nullptr;
  if (!protect) {
    for (const HANDLE process : started) ::WaitForInputIdle(process, 10000);
    probe.Phase(0);
    std::printf("%d programs started, protection off:\n", count);
    probe.Print(1, "while they start:");
    for (const HANDLE process : started) {
      ::TerminateProcess(process, 1);
      ::CloseHandle(process);
    }
    return 0;
  }
  const bool counted = WaitUntil(
      [&] {
        prompt = kavelin.FindWindowOf(L"frm_Mon", L"Kavelin提示");
        return prompt != nullptr && ::IsWindowVisible(prompt) && LabelShown(prompt, all);
      },
      std::chrono::milliseconds(600000), 50ms);
  const std::int64_t allQueued = Now();
  probe.Phase(2);
  ::Sleep(2000);
  const double with = MemoryMiB(kavelin.Pid());
  int failed = 0;
  double endedMs = -1;
  if (counted) {
    const HWND link = FindChild(prompt, L"Static", L"全部阻止");
    probe.Phase(3);
    const std::int64_t clicked = Now();
    ClickControl(link);
    const HWND box = kavelin.WaitForMessageBox();
    if (box != nullptr) ClickButton(::GetDlgItem(box, IDYES));
    for (const HANDLE process : started) ::WaitForSingleObject(process, 120000);
    endedMs = Milliseconds(Now() - clicked);
    WaitUntil([&] { return !::IsWindowVisible(prompt); }, 60s);
  } else {
    std::fprintf(stderr, "the prompt never counted %d waiting\n", count - 1);
    failed = 1;
  }
  probe.Phase(0);
  std::printf("%d programs waiting (%s build):\n", count, sizeof(void*) == 8 ? "x86_64" : "i686");
  std::printf("  Kavelin's memory      %8.1f MiB before, %8.1f MiB with all waiting (+%.1f KiB each)\n", before, with,
              (with - before) * 1024.0 / std::max(count, 1));
  std::printf("  all held and counted  %8.0f ms after the first start\n", Milliseconds(allQueued - floodStart));
  std::printf("  \"全部阻止\" and \"是\"    %8.0f ms until all had ended\n", endedMs);
  probe.Print(1, "while they arrive:");
  probe.Print(2, "while they wait:");
  probe.Print(3, "while all are ended:");
  probe.PrintSlow();
  std::printf("  (the flood started at %.0f ms, all were counted at %.0f ms)\n", 0.0,
              Milliseconds(allQueued - floodStart));
  for (const HANDLE process : started) {
    ::TerminateProcess(process, 1);
    ::CloseHandle(process);
  }
  if (mapping != nullptr) ::CloseHandle(mapping);
  return failed;
}

}  // namespace
}  // namespace kavelin::e2e

int wmain(int argc, wchar_t** argv) {
  try {
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
      const std::wstring arg = argv[i];
      const bool off = arg.rfind(L"off:", 0) == 0;
      failed |= kavelin::e2e::Measure(static_cast<int>(std::wcstol(arg.c_str() + (off ? 4 : 0), nullptr, 10)), !off);
    }
    if (argc < 2) failed = kavelin::e2e::Measure(500, true);
    return failed;
  } catch (...) {
    std::fprintf(stderr, "failed\n");
    return 1;
  }
}
