// The cost of an idle watch tick (no new process) with 100 processes running:
// on a fresh watch, and after 10,000 processes have come and gone. The known
// set is keyed by PID and creation time and follows the process table, so
// the two should cost the same. For contrast, the membership test of a PidList
// text at 100 and at 10,000 PIDs, the form the seen list would otherwise have.
#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

#include "app/settings.h"
#include "log/log_store.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_message_pump.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_system_paths.h"
#include "platform/file_version.h"
#include "rules/rule_store.h"
#include "watch/pid_list.h"
#include "watch/watch_tick.h"

namespace kavelin {
namespace {

constexpr std::uint32_t kOwnPid = 4000;
constexpr int kRunning = 100;

class NoVersions final : public platform::FileVersionInfo {
 public:
  bool Load(const std::string&, std::vector<std::byte>&) noexcept override { return false; }
  bool QueryTranslations(std::span<const std::byte>, std::vector<platform::VersionTranslation>&) noexcept override {
    return false;
  }
  bool QueryString(std::span<const std::byte>, const std::string&, std::string&) noexcept override { return false; }
};

class NoUi final : public DecisionUi {
 public:
  void ShowMonitor() noexcept override {}
  void ShowInfo(const LogRecord&) noexcept override {}
};

class FixedClock final : public platform::Clock {
 public:
  platform::SystemTime LocalTime() noexcept override { return {}; }
};

struct IdleWatch {
  platform::fake::FakeProcesses processes;
  platform::fake::FakeSystemPaths paths;
  platform::fake::FakeMessagePump pump;
  platform::fake::FakeFileSystem files;
  NoVersions versions;
  FixedClock clock;
  RuleStore rules{files, "C:\\Kavelin\\Trust.dat"};
  LogStore log{files, "C:\\Kavelin\\Log.dat"};
  NoUi ui;
  Settings settings;
  ProcessWatch watch{{processes, paths, pump, files, versions, clock, rules, log, ui}, settings, kOwnPid};

  // 100 processes running, every one of them seen.
  explicit IdleWatch(int cameAndWent) {
    processes.OwnPid = kOwnPid;
    processes.Start(kOwnPid, 0, "C:\\Kavelin\\Kavelin.exe");
    for (std::uint32_t pid = 8; processes.Table.size() < kRunning; pid += 4) {
      processes.Start(pid, 4, "C:\\Windows\\svc.exe");
    }
    watch.SwitchOn();
    // Children of Kavelin are examined quickly and let run: each is seen, then ends.
    for (int i = 0; i < cameAndWent; ++i) {
      const std::uint32_t pid = 100000 + 4 * static_cast<std::uint32_t>(i);
      processes.Start(pid, kOwnPid, "C:\\Kavelin\\child.exe");
      watch.WatchTick();
      processes.End(pid);
    }
    watch.WatchTick();
  }
};

void BM_IdleTick(benchmark::State& state) {
  IdleWatch idle(static_cast<int>(state.range(0)));
  for (auto _ : state) idle.watch.WatchTick();
  state.counters["known"] = static_cast<double>(idle.watch.KnownProcesses().Size());
}
BENCHMARK(BM_IdleTick)->Arg(0)->Arg(10000);

// One idle tick's membership tests (100 running PIDs) against a PidList text.
void BM_PidListIdleScan(benchmark::State& state) {
  std::string known;
  for (std::int64_t i = 0; i < state.range(0); ++i) PidListAppend(known, 100000 + 4 * static_cast<std::uint32_t>(i));
  std::vector<std::string> running;
  for (std::uint32_t pid = 8; running.size() < kRunning; pid += 4) {
    PidListAppend(known, pid);
    running.push_back(std::to_string(pid));
  }
  for (auto _ : state) {
    int found = 0;
    for (const std::string& pid : running) found += PidListContains(known, pid) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PidListIdleScan)->Arg(0)->Arg(10000);

}  // namespace
}  // namespace kavelin
