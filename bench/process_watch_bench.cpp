// The cost of an idle watch round (no new process) with 100 processes running:
// on a fresh watch, and after 10,000 processes have come and gone. The known
// set is keyed by PID and creation time and follows the process table, so
// the two should cost the same. And the round that holds, judges and lets run
// one trusted program of 4 MiB started by a shell of 4 MiB, with the hash
// cache and without it.
#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "log/log_store.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_system_paths.h"
#include "platform/file_version.h"
#include "rules/rule_record.h"
#include "rules/rule_store.h"
#include "watch/held_processes.h"
#include "watch/process_watch.h"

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

class NoSink final : public WatchSink {
 public:
  bool Decided(WatchDecision&) noexcept override {
    ++Decisions;
    return true;
  }
  int Decisions = 0;
};

class FixedClock final : public platform::Clock {
 public:
  platform::SystemTime LocalTime() noexcept override { return {}; }
};

// No reader threads: the files are read, and the cached ones identified, on
// the round's own thread, so that a round's cost includes the reading it asks for.
struct WatchBench {
  explicit WatchBench(bool cacheHashes = true)
      : readers{[this] { return std::make_unique<BorrowedReadPlatform>(files, processes, versions); }, 0},
        watch{{processes, paths, identities, readers, clock, rules, held, sink, children}, kOwnPid, cacheHashes} {}
  platform::fake::FakeProcesses processes;
  platform::fake::FakeSystemPaths paths;
  platform::fake::FakeFileSystem files;
  NoVersions versions;
  FixedClock clock;
  RuleStore rules{files, "C:\\Kavelin\\Trust.dat"};
  NoSink sink;
  HeldProcesses held;
  OwnChildren children;
  FileReadWorkers readers;
  IdentityProbe identities{files};  // on the round's thread too
  ProcessWatch watch;
  std::uint64_t now = 0;
  void Tick() { now += watch.WatchTick(now); }
};

struct IdleWatch : WatchBench {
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
      Tick();
      processes.End(pid);
    }
    Tick();
  }
};

void BM_IdleTick(benchmark::State& state) {
  IdleWatch idle(static_cast<int>(state.range(0)));
  for (auto _ : state) idle.Tick();
  state.counters["known"] = static_cast<double>(idle.watch.KnownProcesses().Size());
}
BENCHMARK(BM_IdleTick)->Arg(0)->Arg(10000);

// A trusted program started again and again by the same shell: the round
// that holds it, hashes both files (or finds them in the cache), finds its
// rule and lets it run.
void BM_TrustedStartJudged(benchmark::State& state) {
  WatchBench bench(state.range(0) != 0);
  const std::string program = "C:\\Tools\\app.exe";
  const std::string shell = "C:\\Windows\\explorer.exe";
  bench.files.PutFile(program, std::string(4u << 20, 'a'));
  bench.files.PutFile(shell, std::string(4u << 20, 's'));
  bench.paths.AddPath(program);
  bench.paths.AddPath(shell);
  bench.processes.Start(600, 4, shell);
  RuleRecord rule;
  rule.Path.Assign(program);
  rule.Kind = static_cast<std::int32_t>(RuleKind::TrustedProgram);
  bench.rules.AppendRule(rule);  // hashed from the file
  bench.watch.SwitchOn();
  std::uint32_t pid = 1'000'000;  // clear of Kavelin's own PID
  for (auto _ : state) {
    bench.processes.Start(pid, 600, program);
    bench.Tick();
    bench.processes.End(pid);
    pid += 4;
  }
  if (bench.sink.Decisions != static_cast<int>(state.iterations())) {
    state.SkipWithError(
        ("judged " + std::to_string(bench.sink.Decisions) + " of " + std::to_string(state.iterations())).c_str());
  }
  state.counters["cache"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TrustedStartJudged)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavelin
