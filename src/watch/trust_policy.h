#pragma once
// Who may run without the user being asked. The policy decides from facts
// the watch has gathered and does nothing itself: it holds no process, reads
// no file and keeps no state, so every outcome can be tried from a table.
// Facts that cost a query of the system or a read of a file come through
// TrustLookup and are asked only when the answer can still change the outcome.
//
// What a process says of itself is not taken on trust: Kavelin lets run
// unexamined only the processes it started itself, as the call that created
// each reported it, whatever parent a process names; and a parent vouches for
// a child only when the parent's process is older than the child (a PID freed
// by the real parent may name a newer program by now).

#include <cstdint>
#include <optional>

namespace kavelin {

enum class TrustVerdict {
  OwnChild,        // Kavelin started it: let run, nothing recorded
  AwaitOwnRecord,  // names Kavelin as its parent while Kavelin starts a program: stays held, asked again
  EndBanned,       // its program is banned: ended before its own code runs
  ProgramTrusted,  // a rule vouches for the program's hash: let run
  ParentTrusted,   // a rule vouches for its parent's hash: let run
  HoldForPrompt,   // held until the user decides
  NotHeld,         // nothing vouches for it, but it could not be held: it runs, and the user is told
};

// The cheap facts of one process, known before anything is read.
struct ProgramTrustFacts {
  bool StartedByKavelin = false;      // Kavelin's record of what it started names this very process
  bool NamesKavelinAsParent = false;  // its recorded parent PID is Kavelin's
  bool OwnLaunchUnderWay = false;     // a call of Kavelin's that starts a program has not returned yet
  bool Banned = false;                // a ban rule names its path
  bool Held = false;                  // suspended through a hold now
  bool VouchedByCache = false;        // a rule vouches for the hash cached for its unchanged file
};

// The parent a process names, as the system reports it.
struct ParentTrustFacts {
  std::int32_t RecordedPid = 0;  // 0 or -1: none recorded
  // The child's creation time, or when it was first seen while that cannot
  // be had: it was created no later than that. 0: neither is known.
  std::uint64_t ChildCreated = 0;
  std::optional<std::uint64_t> Created;  // the process with RecordedPid now, when it could be asked
  bool PathKnown = false;                // that process's image path could be read
};

// True when the process now holding the recorded parent PID can have started
// the child: a PID names whichever process has it now, and only one created
// no later than the child is its parent.
[[nodiscard]] bool IsRealParent(std::int32_t recordedPid, std::uint64_t childCreated,
                                const std::optional<std::uint64_t>& parentCreated) noexcept;

// The costly facts, read by the caller when the policy asks for them.
class TrustLookup {
 public:
  virtual ~TrustLookup() = default;
  [[nodiscard]] virtual ParentTrustFacts Parent() = 0;
  // Whether a trusted-program rule names the program's file with its hash as read now.
  [[nodiscard]] virtual bool ProgramVouched() = 0;
  // Whether a trusted-parent rule names the parent's file with its hash as read now.
  [[nodiscard]] virtual bool ParentVouched() = 0;
};

[[nodiscard]] TrustVerdict JudgeTrust(const ProgramTrustFacts& program, TrustLookup& lookup);

}  // namespace kavelin
