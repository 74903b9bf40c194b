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
#include <string_view>

namespace kavelin {

enum class TrustVerdict {
  OwnChild,        // Kavelin started it: let run, nothing recorded
  AwaitOwnRecord,  // names Kavelin as its parent while Kavelin starts a program: stays held, asked again
  EndBanned,       // its program is banned: ended before its own code runs
  ProgramTrusted,  // a rule vouches for the program's hash: let run
  ParentTrusted,   // a rule vouches for its parent's hash: let run
  AwaitCreator,    // a rule vouches for its parent, and the trace has not told who made it yet: stays held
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

// Who made the process, beside the parent it names.
enum class CreatorStanding : std::uint8_t {
  Untraced,  // no trace of process starts runs: the named parent is all there is
  Awaited,   // the trace runs and has not told of this start yet
  Parent,    // the named parent made it
  System,    // the system made it on the named parent's behalf (a service, an elevation)
  Other,     // another process made it and named that parent
  Unknown,   // the trace never told, or its maker cannot be told apart
};

// The parent a process names, as the system reports it.
struct ParentTrustFacts {
  std::int32_t RecordedPid = 0;  // 0 or -1: none recorded
  // The child's creation time, or when it was first seen while that cannot
  // be had: it was created no later than that. 0: neither is known.
  std::uint64_t ChildCreated = 0;
  std::optional<std::uint64_t> Created;  // the process with RecordedPid now, when it could be asked
  bool PathKnown = false;                // that process's image path could be read
  CreatorStanding Creator = CreatorStanding::Untraced;
};

// True when the process now holding the recorded parent PID can have started
// the child: a PID names whichever process has it now, and only one created
// no later than the child is its parent.
[[nodiscard]] bool IsRealParent(std::int32_t recordedPid, std::uint64_t childCreated,
                                const std::optional<std::uint64_t>& parentCreated) noexcept;

// The PID of the system process, which makes the first processes of a session.
inline constexpr std::uint32_t kSystemPid = 4;

// True when the process that made a child is the system acting for the parent
// the child names: the system process, or the service manager or a service
// host of the system folder (a service started, a program started elevated,
// named after the program that asked). creatorPath is the creator's image
// path as Kavelin names it; systemDir the system folder.
[[nodiscard]] bool MadeBySystem(std::uint32_t creatorPid, std::string_view creatorPath,
                                std::string_view systemDir) noexcept;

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
