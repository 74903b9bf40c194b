#pragma once
// The watch: while protection is on, WatchTick runs every few milliseconds
// on the watch thread. Each round takes every process that has appeared in
// the process table since the last one and asks it for its image path, which
// the system knows before the program's own code runs. First every process of
// the round whose path is known is held, each through a handle kept until its
// release or end; only then is any of them examined. Only a program whose
// hash is already known and vouched for by a rule is never held.
// Then each held process is examined: its parent, the hashes of both files,
// its command line. A process a rule vouches for is let run at once and the
// decision handed on as an automatic one; any other stays held and is handed
// on for the prompt. A process the system will not let Kavelin hold is
// examined all the same and handed on as not held: it runs, and the user is
// told. A process still without a path 100 ms after it was first seen is held
// while it is asked further; one that gives none within five seconds is let
// run and handed on as not held. A process whose command line cannot be read
// yet (it has only just started) is asked again for up to 300 ms before its
// decision is handed on.
//
// The watch thread reads no file. The program's file (hashed and shown to be
// the process's image, measured, its version strings) and its parent's file
// (hashed) are read by FileReadWorkers, each on a worker of its own: the round
// hands the requests over and goes on, and a later round picks up the answers
// (a program its own hash vouches for does not wait for its parent's), so that
// a file that takes seconds to read, or that another program holds up for
// good, delays no other process's hold or judgement. The process stays held
// meanwhile. What is not read within kFileReadDeadlineMs vouches for nothing:
// the program is presented, never let run, and an answer that comes later is
// thrown away. (The hold's quick path still asks the file system whether a
// file the hash cache knows is unchanged; it reads nothing from it.)
//
// Which process may run unasked is the trust policy's to say
// (watch/trust_policy.h); the watch lists, holds, gathers the facts the
// policy asks for, and hands on what it decided.
//
// A process that does not report its path yet is asked again after 1 and 2
// ms, then every 4 ms through its first second and every 100 ms after that,
// for about five seconds from when it was first seen; one that has ended
// meanwhile is dropped at once. A round never waits.
//
// Where the trace of process starts runs (StartTrace), the watch also takes
// what it told each round. A start the watch never saw in time (it started
// and ended between two rounds, or had ended before it could be held) ran
// unexamined: it is recorded, once, with what the trace and the file still
// tell of it (its file is read on a worker). A start the watch examines is
// judged once, and the trace only adds who made it: a trusted parent vouches
// only for a process it made itself, or that the system made on its behalf.
// The watch waits for the trace to tell that for up to kCreatorWaitMs, the
// process held meanwhile; told nothing, the parent vouches for nothing.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/processes.h"
#include "platform/system_paths.h"
#include "rules/rule_record.h"
#include "rules/rule_store.h"
#include "facts/hash_cache.h"
#include "facts/program_image.h"
#include "watch/file_read_workers.h"
#include "watch/held_processes.h"
#include "watch/identity_probe.h"
#include "watch/own_children.h"
#include "watch/seen_processes.h"
#include "watch/start_ledger.h"
#include "watch/start_trace.h"
#include "watch/trust_policy.h"
#include "watch/watch_decision.h"

namespace kavelin {

// What the watch works with; everything outlives the watch. The watch thread
// has its own Processes; the rule store, the held processes and Kavelin's own
// children are shared with the window thread. Identities only tells whether
// a file the hash cache knows is still as it was, read on a thread of its own;
// everything read from a file is read by Readers. The watch's own thread
// never opens a file.
struct WatchServices {
  platform::Processes& Processes;
  platform::SystemPaths& Paths;
  IdentityProbe& Identities;
  FileReadWorkers& Readers;
  platform::Clock& Clock;
  RuleStore& Rules;
  HeldProcesses& Held;
  WatchSink& Sink;
  const OwnChildren& Children;
  // The trace of process starts; nullptr (or not running): the process table alone.
  StartTrace* Trace = nullptr;
};

// How long a new process's image path is waited for, from when it was first seen.
inline constexpr std::uint64_t kImagePathBudgetMs = 5000;
// How long a process the system would not let be held is tried again before
// it is told as not held: one created a moment ago may not take a
// suspension yet (Wine refuses one now and then), one that is protected
// never will.
inline constexpr std::uint64_t kHoldRetryMs = 200;
// How long a held program whose image cannot be examined yet is looked at
// again before it is presented as not shown to be its file: a process caught
// while its launcher is still creating it (under Wine) has no image mapped
// for a moment.
inline constexpr std::uint64_t kImageProofWaitMs = 300;
// The wait between two quick attempts at a process that is just starting.
inline constexpr std::uint32_t kQuickRetryDelayMs = 4;
// How long the files of one examination are given to be read (the program's,
// hashed and checked against the process's image, and its parent's). A
// program whose file is not read by then is presented with nothing vouching
// for it, and what is read later is thrown away. Kavelin hashes a file in
// the system's cache at about 300 MB/s (measured under Wine: a program of
// 0.5 MB in 5 to 25 ms, 100 MB in 330 ms), and a hard disk reads 100 MB/s and
// more: a program file of 1 GB is read within it from a hard disk, one of
// 1.5 GB from the cache. Waiting longer costs only a later prompt for a file
// that cannot be read (the program is held meanwhile); waiting less would
// ask about large trusted programs.
inline constexpr std::uint64_t kFileReadDeadlineMs = 10'000;
// How long a process whose trusted parent may vouch for it is held while the
// trace has not told who made it. The system hands a real-time session's
// events over at least once a second, and at once when the watch asks
// (StartTrace::Hurry) while it waits.
inline constexpr std::uint64_t kCreatorWaitMs = 2500;
// How often a round looks for the answer of a read under way.
inline constexpr std::uint32_t kFileReadPollMs = 2;
// The wait before the next image-path attempt, after the given number of
// attempts (1 or more) and time since the process was first seen.
[[nodiscard]] std::uint32_t ImagePathRetryDelayMs(std::uint32_t attempts, std::uint64_t sinceFirstSeenMs) noexcept;

class ProcessWatch {
 public:
  // The period of the rounds while nothing is being examined.
  static constexpr std::uint32_t kPeriodMs = 10;

  ProcessWatch(WatchServices services, std::uint32_t ownPid, bool cacheHashes = true);

  // Protection on: every process running now counts as seen. When the process
  // table cannot be read, nothing does, and each running process is examined once.
  void SwitchOn() noexcept;
  // Protection off: nothing counts as seen, and processes still being
  // examined are let run. Processes handed on for the prompt stay held.
  void SwitchOff() noexcept;
  // The processes an earlier run of Kavelin held and did not release (it
  // ended abnormally), as its journal names them. Each that is still the very
  // process held (by its creation time or, where that cannot be had, by its
  // program's path) is taken over, still suspended: while protection is on it
  // is examined again like a new one; switching off lets it run. The rest are
  // never touched.
  void TakeOver(const std::vector<HeldProcess>& journalled);
  // One round at nowMs (a steady clock, in milliseconds). Returns the
  // milliseconds until the next round is due.
  std::uint32_t WatchTick(std::uint64_t nowMs) noexcept;

  [[nodiscard]] bool On() const noexcept { return on_; }
  // Learning mode, from any thread: a program the prompt would be asked about
  // is let run and handed on as learned. Bans are ended all the same.
  void SetLearning(bool learning) noexcept { learning_.store(learning, std::memory_order_relaxed); }
  [[nodiscard]] bool Learning() const noexcept { return learning_.load(std::memory_order_relaxed); }
  // Processes held and not yet judged.
  [[nodiscard]] std::size_t Examining() const noexcept { return examining_.size(); }
  [[nodiscard]] const SeenProcesses& KnownProcesses() const noexcept { return known_; }
  [[nodiscard]] const HashCache& Hashes() const noexcept { return hashes_; }

 private:
  // One read handed to a worker: under way, answered, or given up.
  struct FileAsk {
    std::unique_ptr<FileReadWorkers::Pending> Reading;
    std::uint64_t DeadlineMs = 0;  // when it is given up
    // What was read; empty facts (proof TooSlow) when it was given up.
    std::optional<FileReadAnswer> Read;
  };
  struct Examination {
    platform::ProcessEntry Process;
    HoldId Hold = 0;          // 0: not held (yet)
    bool HoldFailed = false;  // the system would not let it be held: examined all the same
    bool Ended = false;       // gone from the process table before it was judged
    std::uint64_t FirstSeenMs = 0;
    // When it was first seen, by the clock of creation times: it was created
    // no later than this, also while its own creation time cannot be had.
    std::uint64_t SeenAt = 0;
    std::uint64_t NextAttemptMs = 0;
    std::uint32_t Attempts = 0;
    std::string Path;  // empty until known
    // A rule vouches for the program by the hash the cache holds for it as it stands.
    bool VouchedByCache = false;
    bool Banned = false;  // its path is a banned program's: it is ended, never presented
    FileHashes CachedHashes;
    // The reads of its program's file and of its parent's, each on a
    // worker of its own: a trusted program is let run without waiting for
    // its parent's hash.
    FileAsk ProgramFile;
    FileAsk ParentFile;
    // Judged, waiting for a command line that cannot be read yet, or for room
    // in the window thread's mailbox.
    std::optional<WatchDecision> Decision;
    std::uint64_t JudgedMs = 0;
    bool EverHeld = false;  // it was held at some time
    bool HandedOn = false;  // its decision was handed on
  };
  // A start the trace told of and the watch did not examine, while its file is read.
  struct Unexamined {
    WatchDecision Decision;
    FileAsk File;
  };
  struct Parent {
    std::int32_t Pid = 0;  // 0 or -1: unknown
    std::uint64_t CreationTime = 0;
    std::string Path;
    ParentTrustFacts Facts;  // as the system reported it, for the trust policy
    // Who made the process, when the trace told and it is not the named parent.
    std::uint32_t CreatorPid = 0;
    std::string CreatorPath;
  };
  // What the trust policy asks about one examined process, each read once.
  class JudgeFacts;

  void TakeNewProcesses(std::uint64_t nowMs);
  void TakeReplays(std::uint64_t nowMs);
  // Asks the path of a process not named yet and holds it once it is named.
  void Identify(Examination& exam, std::uint64_t nowMs);
  // True when the examination is over (judged, let run or dropped).
  bool Advance(Examination& exam, std::uint64_t nowMs);
  bool Judge(Examination& exam, std::uint64_t nowMs);
  // A banned program: ended, or told as not held where it could not be.
  bool EndAndHandOn(Examination& exam, const Parent& parent, std::uint64_t nowMs);
  bool HandOn(Examination& exam, std::uint64_t nowMs);
  void Hold(Examination& exam, const std::string& path) noexcept;
  [[nodiscard]] Parent ParentOf(const Examination& exam);
  [[nodiscard]] bool Vouches(const std::string& file, const FileHashes& hashes, RuleKind kind);
  [[nodiscard]] bool IsBanned(const std::string& path);
  // Ends a banned program; true when it has ended.
  bool EndBanned(Examination& exam) noexcept;
  // Hands the request to a worker, unless it is under way or answered.
  void Ask(FileAsk& ask, FileReadRequest request, std::uint64_t nowMs);
  // True once ask.Read holds what there is: the answer, or nothing when it
  // came too late or could not be asked; false while it is under way or not asked.
  bool Collect(FileAsk& ask, const Examination& exam, std::uint64_t nowMs);
  // The description read with the files, into the decision; false while the read is under way.
  bool Described(Examination& exam, std::uint64_t nowMs);
  // A decision with every fact the log and the prompt need.
  [[nodiscard]] WatchDecision Describe(const Examination& exam, WatchDecision::Kind kind, const Parent& parent);
  void LetGo(Examination& exam) noexcept;
  [[nodiscard]] bool Tracing() const noexcept;
  // Takes what the trace told and records the starts that ran unexamined.
  void TakeTraced(std::uint64_t nowMs);
  void BeginUnexamined(const ProcessStartEvent& start, std::uint64_t nowMs);
  // True when the record has been handed on.
  bool HandOnUnexamined(Unexamined& record, std::uint64_t nowMs);
  // Who made the process, against the parent it names.
  [[nodiscard]] CreatorStanding CreatorOf(const Examination& exam, Parent& parent);
  // The image path of a process that is still the one created by childCreated
  // or before; "(n/a)" otherwise.
  [[nodiscard]] std::string PathOfOlder(std::uint32_t pid, std::uint64_t childCreated);
  [[nodiscard]] bool StillRunning(const platform::ProcessEntry& process) const noexcept;

  WatchServices services_;
  std::uint32_t ownPid_;
  bool cacheHashes_;
  bool on_ = false;
  std::atomic<bool> learning_{false};
  SeenProcesses known_;
  HashCache hashes_;
  std::vector<Examination> examining_;  // in the order first seen
  struct Replay {
    HeldProcess Process;
    HoldId Hold = 0;
  };
  std::vector<Replay> replays_;
  std::vector<platform::ProcessEntry> running_;
  // Just before running_ was listed, by the clock of creation times.
  std::uint64_t listedAt_ = 0;
  std::uint64_t nowMs_ = 0;  // the round's time
  StartLedger starts_;
  std::vector<ProcessStartEvent> traced_;
  std::vector<Unexamined> unexamined_;
};

}  // namespace kavelin
