#pragma once
// What the watch decided about one new process, as it hands it from the watch
// thread to the window thread: held for the prompt, or let run by a rule.

#include "platform/clock.h"
#include "watch/pending_queue.h"

namespace kavelin {

struct WatchDecision {
  // NotHeld: no rule vouches for it, but the system would not let Kavelin
  // suspend it (or name its program in time): it runs, and the user is told.
  // Banned: its program is banned; it was ended before its own code ran.
  // Unexamined: the trace of process starts told of it, and it had ended
  // before the watch could hold it: it ran, and is recorded.
  // Learned: learning mode is on; it would have been held for the prompt,
  // and was let run instead, to be remembered for the review.
  enum class Kind { Held, ProgramTrusted, ParentTrusted, NotHeld, Banned, Unexamined, Learned };
  Kind What = Kind::Held;
  // Every fact the prompt or the log needs. A process let run carries the same
  // facts; its FileSize is not read.
  PendingProcess Process;
  platform::SystemTime Time{};  // local time of the decision
};

// Where the watch hands its decisions.
class WatchSink {
 public:
  virtual ~WatchSink() = default;
  // Takes the decision (moved from) and returns true; false, and decision
  // untouched, when it has no room now: the watch hands it on again later,
  // and a held process stays held meanwhile.
  [[nodiscard]] virtual bool Decided(WatchDecision& decision) noexcept = 0;
};

}  // namespace kavelin
