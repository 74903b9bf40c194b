// The window thread with thousands of programs waiting at the prompt, on the
// fake platform: what one more arrival costs (the prompt counts what waits
// and what runs the file shown), what one decision costs (the next program
// presented, counted again), what "全部阻止" costs for all of them (each
// ended through its hold and logged to an in-memory Log.dat), and the memory
// the waiting programs take (their queue entries and holds; reported as the
// counter bytes_per_waiting).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "facts/signature_checker.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_message_pump.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_shell.h"
#include "platform/fake/fake_signatures.h"
#include "platform/fake/fake_sound_player.h"
#include "prompt/decision_prompt.h"

namespace kavelin {
namespace {

class NoVersions final : public platform::FileVersionInfo {
 public:
  bool Load(const std::string&, std::vector<std::byte>&) noexcept override { return false; }
  bool QueryTranslations(std::span<const std::byte>, std::vector<platform::VersionTranslation>&) noexcept override {
    return false;
  }
  bool QueryString(std::span<const std::byte>, const std::string&, std::string&) noexcept override { return false; }
};

class NoManager final : public RuleManagerLists {
 public:
  bool RuleManagerOpen() const noexcept override { return false; }
  void AddRuleToLists(const RuleRecord&) noexcept override {}
  void RulesReplaced() noexcept override {}
};

class NoPopup final : public InfoAnnouncer {
 public:
  void ShowInfo(const LogRecord&) noexcept override {}
};

class NoView final : public PromptView {
 public:
  bool Load() noexcept override { return true; }
  void Unload() noexcept override {}
  void Show(bool) noexcept override {}
  void ScreenSize(std::int32_t& w, std::int32_t& h) noexcept override { w = 15360, h = 11520; }
  void WindowSize(std::int32_t& w, std::int32_t& h) noexcept override { w = 5340, h = 7350; }
  void MoveTo(PromptPlace) noexcept override {}
  void Position(PromptPos&) noexcept override {}
  void MakeTopmost() noexcept override {}
  void ShowChoices(const PromptChoices& choices) noexcept override { benchmark::DoNotOptimize(choices.Waiting); }
  std::int32_t TextWidth(PanelText, const std::string& text) noexcept override {
    return static_cast<std::int32_t>(text.size()) * 90;
  }
  void ShowDetails(const DetailsPanel&) noexcept override {}
  void DrawIcons(const std::string&, const std::string&) noexcept override {}
  void TextScreenPlace(PanelText, std::int32_t& l, std::int32_t& t) noexcept override { l = t = 0; }
  void TipSize(const std::string&, std::int32_t& w, std::int32_t& h) noexcept override { w = h = 0; }
  void ShowTip(const std::string&, std::int32_t, std::int32_t, bool) noexcept override {}
  void HideTip() noexcept override {}
};

constexpr const char* kFlood = "C:\\Users\\someone\\Downloads\\flood\\Flood Installer.exe";
constexpr const char* kParent = "C:\\Users\\someone\\Downloads\\flood\\launcher.exe";

// One prompt with waiting programs of one file, as a flood leaves it.
struct Flood {
  platform::fake::FakeProcesses Processes;
  platform::fake::FakeFileSystem Files;
  NoVersions Versions;
  platform::fake::FakeClock Clock;
  platform::fake::FakeMessagePump Pump;
  platform::fake::FakeMessageBoxes Boxes;
  platform::fake::FakeSoundPlayer Sound;
  platform::fake::FakeShell Shell;
  RuleStore Rules{Files, "C:\\Kavelin\\Trust.dat"};
  LogStore Log{Files, "C:\\Kavelin\\Log.dat"};
  NoPopup Info;
  NoManager Manager;
  PendingQueue Waiting;
  HeldProcesses Held;
  platform::fake::FakeSignatures Signatures;
  SignatureChecker Checker{Files, Signatures, [] {}};
  SignerBook Signers{Files, "C:\\Kavelin\\Signers.dat"};
  platform::fake::FakeClipboard Clipboard;
  Settings UserSettings;
  NoView View;
  DecisionRecorder Recorder{UserSettings, Log, Info};
  DecisionPrompt Prompt{
      {Processes, Files, Versions, Clock, Pump, Boxes, Sound, Shell, Rules, Manager, Held, Checker, Signers, Clipboard},
      Waiting,
      Recorder,
      UserSettings,
      "C:\\Kavelin",
      View};
  std::uint32_t NextPid = 1000;
  std::uint32_t NextStarted = 1000;

  Flood() {
    Files.PutFile(kFlood, std::string(4096, 'x'));
    Processes.Start(4, 0, kParent);
  }

  // Programs of the flood started, not yet held: the fake process table's
  // memory is not Kavelin's.
  void Start(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) Processes.Start(NextStarted++, 4, kFlood);
  }

  // One more held program of the flood, queued and presented as the desk does.
  void Arrive() {
    Queue1();
    Prompt.PresentQueue();
  }

  // Held (on the watch thread, in Kavelin) and queued, not yet presented.
  void Queue1() {
    const std::uint32_t pid = NextPid++;
    if (pid >= NextStarted) Start(1);
    PendingProcess entry;
    entry.Hold = Held.Hold(Processes.Open(pid), HeldProcess{pid, Processes.Find(pid)->CreationTime});
    entry.ImagePath = kFlood;
    entry.CommandLine = std::string("\"") + kFlood + "\" /S /D=C:\\Program Files\\Flood";
    entry.Pid = pid;
    entry.ParentPath = kParent;
    entry.ParentPid = 4;
    entry.FileSize = 4096;
    entry.CompanyName = "Flood Software Ltd";
    entry.FileDescription = "Flood Installer";
    entry.ImageHash = "0123456789ABCDEF0123456789ABCDEF";
    entry.ImageSha256 = std::string(64, 'A');
    entry.ParentHash = "FEDCBA9876543210FEDCBA9876543210";
    entry.ParentSha256 = std::string(64, 'B');
    (void)Waiting.Enqueue(std::move(entry));
  }
};

std::size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_OneMoreArrivalWhileNWait(benchmark::State& state) {
  Flood flood;
  for (std::int64_t i = 0; i <= state.range(0); ++i) flood.Arrive();
  // The window thread's part only: the hold is the watch thread's.
  for (auto _ : state) {
    state.PauseTiming();
    flood.Queue1();
    state.ResumeTiming();
    flood.Prompt.PresentQueue();
  }
  state.counters["waiting"] = static_cast<double>(flood.Prompt.Undecided());
}
BENCHMARK(BM_OneMoreArrivalWhileNWait)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_OneDecisionWhileNWait(benchmark::State& state) {
  Flood flood;
  for (std::int64_t i = 0; i <= state.range(0) + 200; ++i) flood.Arrive();
  for (auto _ : state) {
    flood.Prompt.SelectOption(PromptOption::Block);
    flood.Prompt.Commit();  // ends one, logs it, presents and counts the next
  }
}
BENCHMARK(BM_OneDecisionWhileNWait)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_BlockAllOfN(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto flood = std::make_unique<Flood>();
    for (std::int64_t i = 0; i < state.range(0); ++i) flood->Arrive();
    state.ResumeTiming();
    benchmark::DoNotOptimize(flood->Prompt.EndAllUndecided());
    state.PauseTiming();
    flood.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BlockAllOfN)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MemoryOfNWaiting(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto flood = std::make_unique<Flood>();
    flood->Start(state.range(0) + 1);
    flood->Arrive();  // the prompt opened, its first program shown
    const std::size_t before = HeapInUse();
    for (std::int64_t i = 0; i < state.range(0); ++i) flood->Arrive();
    const std::size_t after = HeapInUse();
    state.counters["bytes_per_waiting"] = static_cast<double>(after - before) / static_cast<double>(state.range(0));
    state.counters["MiB_waiting"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
    flood.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MemoryOfNWaiting)->Arg(5000)->Iterations(1);

}  // namespace
}  // namespace kavelin
