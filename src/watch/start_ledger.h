#pragma once
// Two accounts of the processes that start: the watch's, who looks at the
// process table every round, and the trace's, who is told of every start a
// moment after it happened. The ledger holds them side by side so that each
// process counts once:
//   - seen by both: judged by the watch, once; the trace adds only who made it;
//   - seen by the trace only (it started and ended between two looks), or by
//     the watch only after it had ended (gone before it could be held): it ran
//     unexamined, and is recorded once, from what the trace says of it.
// A start the trace tells of before the watch could have listed it waits for
// the watch's next look. Only starts after protection went on count.
//
// The watch thread alone calls it.

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/processes.h"
#include "watch/process_start_event.h"

namespace kavelin {

class StartLedger {
 public:
  // How long, by creation times, what is known of a process is kept: the
  // trace tells of a start within a second or two. (100 ns units.)
  static constexpr std::uint64_t kKeepFor = 60ULL * 10'000'000;

  // Protection on at that time (the clock of creation times): starts before it count for nothing.
  void SwitchedOn(std::uint64_t now) noexcept;
  void SwitchedOff() noexcept;

  // The watch took the process to examine it.
  void Examining(const platform::ProcessEntry& process);
  // Its examination is over: judged (or held), or gone before it was held.
  void Examined(const platform::ProcessEntry& process);
  void EndedUnexamined(const platform::ProcessEntry& process);
  // Starts the trace told of.
  void Traced(std::vector<ProcessStartEvent>& starts);

  // After the watch has listed running and taken what was new (listedAt:
  // the time just before it listed): the starts that ran unexamined, each
  // given once. A start the watch may still list (created at listedAt or
  // later) waits; so does one under examination.
  [[nodiscard]] std::vector<ProcessStartEvent> Settle(const std::vector<platform::ProcessEntry>& running,
                                                      std::uint64_t listedAt);

  // What the trace said of the process: who made it. Nothing yet when it has not told.
  [[nodiscard]] std::optional<std::uint32_t> CreatorOf(const platform::ProcessEntry& process) const;

 private:
  enum class Watched : std::uint8_t { No, Examining, Examined, EndedUnexamined };
  struct Entry {
    Watched Watch = Watched::No;
    std::optional<ProcessStartEvent> Start;  // what the trace said, until it is settled
    bool StartSeen = false;                  // the trace told of it (and it was settled)
    std::uint32_t CreatorPid = 0;
    std::uint64_t NotedAt = 0;  // the watch's last listing when it was first noted
  };
  using Key = std::pair<std::uint32_t, std::uint64_t>;  // PID, creation time

  // The entry of the process; a creation time of 0 (not known yet) matches the PID's latest.
  Entry* Find(std::uint32_t pid, std::uint64_t creationTime);
  [[nodiscard]] const Entry* Find(std::uint32_t pid, std::uint64_t creationTime) const;
  Entry& Of(const platform::ProcessEntry& process);
  void Prune(std::uint64_t now);

  bool on_ = false;
  std::uint64_t onSince_ = 0;
  std::uint64_t listedAt_ = 0;
  std::map<Key, Entry> entries_;
};

}  // namespace kavelin
