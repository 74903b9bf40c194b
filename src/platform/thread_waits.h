#pragma once
// What a thread of Kavelin waits on, as the system tells it: the processes
// whose threads stand at the end of, or along, its chain of waits (a message
// sent to a window and not yet answered, a lock or mutex another thread owns,
// a call into another process).

#include <cstdint>
#include <vector>

namespace kavelin::platform {

enum class WaitChainAnswer {
  Told,     // the processes given are all the system could name (maybe none)
  NotTold,  // the system does not tell (no such service, as under Wine) or failed to
};

class ThreadWaits {
 public:
  virtual ~ThreadWaits() = default;
  // The processes other than Kavelin's own that the thread, one of Kavelin's,
  // waits on through its whole chain. Called on a thread that holds
  // processes: it reads the system's wait records and waits on no process.
  // processes is untouched unless Told.
  [[nodiscard]] virtual WaitChainAnswer ProcessesWaitedOn(std::uint32_t threadId,
                                                          std::vector<std::uint32_t>& processes) noexcept = 0;
};

}  // namespace kavelin::platform
