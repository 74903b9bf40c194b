#pragma once
// The watch: while protection is on, the main window's Timer1 runs WatchTick
// every 10 ms. Each tick takes the first process in the system's order that
// the watch has not seen yet and examines it: its parent, the image paths and
// hashes of both, its command line. A process a rule vouches for runs on and
// the decision is logged and announced as an automatic one; any other is
// suspended and queued for the decision prompt.
//
// Ticks nest: the wait for a new process's image path serves window
// messages, Timer1 among them, so another tick can run inside one. A tick
// therefore records its process as seen before it waits, and keeps nothing
// across the wait that another tick may change.

#include <cstdint>
#include <vector>

#include "app/settings.h"
#include "log/log_record.h"
#include "log/log_store.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/file_version.h"
#include "platform/message_pump.h"
#include "platform/processes.h"
#include "platform/system_paths.h"
#include "rules/rule_store.h"
#include "watch/decision_ui.h"
#include "watch/pending_queue.h"
#include "watch/seen_processes.h"

namespace kavelin {

// What the watch works with; everything outlives the watch.
struct WatchServices {
  platform::Processes& Processes;
  platform::SystemPaths& Paths;
  platform::MessagePump& Pump;
  platform::FileSystem& Files;
  platform::FileVersionInfo& Versions;
  platform::Clock& Clock;
  RuleStore& Rules;
  LogStore& Log;
  DecisionUi& Ui;
};

class ProcessWatch {
 public:
  // How many examinations may be under way at once, one inside the other's
  // wait. Without a limit, a stream of processes that end before their path
  // can be read would nest ticks without end, every wait restarting the shared
  // timer, until the stack overflows. At the limit a tick leaves the next new
  // process for later.
  static constexpr int kMaxNestedExaminations = 16;

  // settings are read at every decision, so changes made meanwhile count.
  ProcessWatch(WatchServices services, const Settings& settings, std::uint32_t ownPid);

  // Protection on: every process running now counts as seen. When the process
  // table cannot be read, nothing does, and each running process is examined once.
  void SwitchOn() noexcept;
  // Protection off: nothing counts as seen. The queue and the prompt stay.
  void SwitchOff() noexcept;
  // One run of Timer1: examines at most one new process.
  void WatchTick() noexcept;
  // The prompt has decided every queued process: the queue is erased and
  // PendingLast kept. What counts as seen does not change: a process started
  // while the prompt was open and not examined yet is examined all the same.
  void QueueWorkedOff() noexcept { queue_.Erase(); }

  [[nodiscard]] const PendingQueue& Queue() const noexcept { return queue_; }
  [[nodiscard]] const SeenProcesses& KnownProcesses() const noexcept { return known_; }

 private:
  enum class Outcome { Untrusted, ProgramTrusted, ParentTrusted };

  void Examine(const platform::ProcessEntry& process);
  [[nodiscard]] Outcome Judge(const std::string& path, const std::string& parentPath);
  void LetRun(Outcome outcome, std::uint32_t pid, const std::string& path, const std::string& parentPath);
  void Hold(const platform::ProcessEntry& process, std::int32_t parentPid, const std::string& path,
            const std::string& parentPath);
  // The creation time the process table lists for pid now; 0 when not known.
  [[nodiscard]] std::uint64_t ListedCreationTime(std::uint32_t pid);

  WatchServices services_;
  const Settings& settings_;
  std::uint32_t ownPid_;
  bool on_ = false;
  int examining_ = 0;  // examinations under way, nested in each other's waits
  SeenProcesses known_;
  PendingQueue queue_;
  // The record of the automatic decisions, reused from one to the next.
  LogRecord logBuffer_{};
  // The process table of the current tick; a nested tick reuses it, which is
  // safe because a tick reads it only before its first wait.
  std::vector<platform::ProcessEntry> running_;
};

}  // namespace kavelin
