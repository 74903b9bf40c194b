#pragma once
// The watch with a fake platform, as the watch test files drive it: the
// watch thread and the window thread in one, the decisions of each round
// taken from the mailbox right after it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "settings/settings.h"
#include "log/log_store.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_system_paths.h"
#include "rules/rule_store.h"
#include "facts/file_facts.h"
#include "watch/file_size.h"
#include "support/prompt_fakes.h"
#include "support/record_files.h"
#include "support/test_versions.h"
#include "app/decision_desk.h"
#include "watch/held_processes.h"
#include "watch/watch_mailbox.h"
#include "watch/watch_thread.h"
#include "watch/process_watch.h"

namespace kavelin::test {

using platform::fake::ProcessCall;

constexpr std::uint32_t kOwnPid = 1000;
constexpr const char* kTrustPath = "C:\\Kavelin\\Trust.dat";
constexpr const char* kLogPath = "C:\\Kavelin\\Log.dat";

class TestClock final : public platform::Clock {
 public:
  platform::SystemTime LocalTime() noexcept override { return Now; }
  platform::SystemTime Now{2024, 5, 3, 17, 9, 30, 15, 0};
};

struct WatchRig {
  // readers 0: the program files are read at once on the watch thread (the
  // round hands a read over and finds it answered), so that tests can count
  // rounds. Otherwise they are read on that many worker threads at most, as
  // Kavelin reads them; those workers see the processes of ReaderProcesses.
  explicit WatchRig(bool cacheHashes = true, std::size_t readers = 0)
      : Readers{[this, readers] {
                  platform::Processes& seen =
                      readers == 0 ? static_cast<platform::Processes&>(Processes) : ReaderProcesses;
                  return std::make_unique<BorrowedReadPlatform>(Files, seen, Versions);
                },
                readers},
        Identities{readers == 0 ? std::make_unique<IdentityProbe>(Files) : std::make_unique<IdentityProbe>([this] {
          return std::shared_ptr<platform::FileSystem>(&Files, [](platform::FileSystem*) {});
        })},
        Watch{{Processes, Paths, *Identities, Readers, Clock, Rules, Held, Mailbox, Children}, kOwnPid, cacheHashes} {
    Prompting.View.CanLoad = false;
    Processes.OwnPid = kOwnPid;
    Processes.Start(0, 0, "").CanOpen = false;  // the idle process
    Processes.Start(4, 0, "").CanOpen = false;  // the system process
    StartProgram(kOwnPid, 600, "C:\\Tools\\Kavelin.exe");
    StartProgram(600, 500, "C:\\Windows\\explorer.exe");  // its parent has ended
  }

  platform::fake::FakeProcesses Processes;
  platform::fake::FakeSystemPaths Paths;
  platform::fake::FakeFileSystem Files;
  TestVersions Versions;
  TestClock Clock;
  RuleStore Rules{Files, kTrustPath};
  LogStore Log{Files, kLogPath};
  Settings UserSettings;
  HeldProcesses Held;
  OwnChildren Children;
  // The window thread's desk. Its prompt's window cannot be made here, so
  // the prompt never opens: the queue stays as the watch filled it, and each
  // time the desk has the prompt present counts as one try (Presented).
  PromptFakes Prompting{Files};
  TestAnnouncer& Info = Prompting.Info;
  DecisionDesk Desk{Prompting.Services(Processes, Files, Versions, Clock, Rules, Held),
                    Log,
                    Info,
                    UserSettings,
                    "C:\\Kavelin",
                    Prompting.View};
  WatchMailbox Mailbox{[] {}};
  // Changed only while no reader is asking it (none runs yet, or each waits).
  platform::fake::FakeProcesses ReaderProcesses;
  FileReadWorkers Readers;
  // The hash cache's identity reads: on the watch's thread where the program
  // files are read there too (so that rounds can be counted), else on a
  // thread of their own, as Kavelin reads them.
  std::unique_ptr<IdentityProbe> Identities;
  ProcessWatch Watch;
  std::uint64_t Now = 1'000'000;  // the watch thread's steady clock, in ms
  bool Taking = true;             // the window thread takes what the watch hands on

  // A program whose file exists (its contents name it, so each has its own hash).
  platform::fake::FakeProcess& StartProgram(std::uint32_t pid, std::uint32_t parentPid, const std::string& path) {
    Files.PutFile(path, "program " + path);
    Paths.AddPath(path);
    return Processes.Start(pid, parentPid, path);
  }

  void Trust(const std::string& path, RuleKind kind) {
    if (!Files.HasFile(path)) Files.PutFile(path, "program " + path);
    RuleRecord rule;
    rule.Path.Assign(path);
    rule.Hash.Assign(GetFileMd5(Files, path));
    rule.Kind = static_cast<std::int32_t>(kind);
    Rules.AppendRule(rule);
  }

  // The window thread takes every decision waiting in the mailbox.
  void Deliver() { Desk.Receive(Mailbox); }
  // How often the desk had the prompt present what joined its queue.
  [[nodiscard]] int Presented() const { return Prompting.Loads(); }
  // The user lets every queued program run at the prompt, which then erases
  // the queue (its window can be made for this while).
  void AllowAllAtPrompt() {
    Prompting.View.CanLoad = true;
    DecisionPrompt& prompt = Desk.Prompt();
    prompt.PresentQueue();
    for (std::int32_t left = Desk.Queue().HighestIndex() + 1; prompt.PromptOpen() && left > 0; --left) {
      prompt.SelectOption(PromptOption::Allow);
      prompt.Commit();
    }
    Prompting.View.CanLoad = false;
  }
  // One round when it is due, and what it handed on taken at once.
  void Round() {
    Now += Watch.WatchTick(Now);
    if (Taking) Deliver();
  }
  // Rounds as the watch thread runs them, each when the last one said it is due.
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Round();
  }
  // Rounds until ms have passed.
  void RunFor(std::uint64_t ms) {
    for (const std::uint64_t end = Now + ms; Now < end;) Round();
  }
  // A window thread that takes nothing: its mailbox is full of what it has
  // not taken (held processes without a PID, left out of QueuedPids), and
  // the watch keeps what it would hand on.
  void StopTaking() {
    Taking = false;
    WatchDecision unknown;
    unknown.What = WatchDecision::Kind::Held;
    while (Mailbox.Decided(unknown)) {
    }
  }
  // It answers again and takes all that waits.
  void TakeAgain() {
    Taking = true;
    Deliver();
  }

  [[nodiscard]] std::vector<LogRecord> Logged() const { return test::LogRecordsIn(Files.Contents(kLogPath)); }

  // The PIDs of the queue's entries, leaving out erased slots.
  [[nodiscard]] std::vector<std::uint32_t> QueuedPids() const {
    std::vector<std::uint32_t> pids;
    for (std::int32_t i = 0; i <= Desk.Queue().HighestIndex(); ++i) {
      if (Desk.Queue().Entry(i).Pid != 0) pids.push_back(Desk.Queue().Entry(i).Pid);
    }
    return pids;
  }

  // The PIDs suspended now.
  [[nodiscard]] std::vector<std::uint32_t> SuspendedPids() {
    std::vector<std::uint32_t> pids;
    for (const auto& process : Processes.Table) {
      if (process.Stopped()) pids.push_back(process.Pid);
    }
    return pids;
  }

  // The PIDs held, in the order of their first suspend.
  [[nodiscard]] std::vector<std::uint32_t> HeldPids() const {
    std::vector<std::uint32_t> pids;
    for (const ProcessCall& call : Processes.Calls) {
      if (call.What == ProcessCall::Kind::Suspend && std::find(pids.begin(), pids.end(), call.Pid) == pids.end()) {
        pids.push_back(call.Pid);
      }
    }
    return pids;
  }
};

struct WatchTickTest : testing::Test, WatchRig {};

// The decisions must not depend on whether hashes come from the cache, nor on
// whether the volume keeps a change journal (without one nothing is cached).
enum class HashSource { EveryTime, Cache, CacheWithoutJournal };
struct WatchDecisionTest : testing::TestWithParam<HashSource>, WatchRig {
  WatchDecisionTest() : WatchRig(GetParam() != HashSource::EveryTime) {
    Files.KeepsNoJournal = GetParam() == HashSource::CacheWithoutJournal;
  }
  [[nodiscard]] bool Cached() const { return GetParam() == HashSource::Cache; }
};

}  // namespace kavelin::test
