#pragma once
// One process held through each of its threads. The system keeps a suspend
// count per thread, and any program that may resume a thread can lower it: a
// launcher holding the thread handle CreateProcess gave it, or any program
// that may resume the whole process, undoes a single suspend of Kavelin's at
// once. So Kavelin suspends every thread kMargin times over, keeps each
// thread open while it holds it, and checks them all often (Keep): a count
// brought down is topped up again, a thread that has appeared meanwhile is
// suspended too, and a thread found at 0 has been running.
//
// Whose part of a count is whose: Kavelin's part is the bottom of the count,
// at most kMargin; everything above it is the rest of the world's (the
// launcher's, for short). A count that went down was lowered by the launcher
// first, as far as its part goes; one that went up was raised by it. A fresh
// hold finds the launcher's part as the count before Kavelin's first
// suspend, so a program its launcher created suspended keeps that suspend.
// Letting go removes exactly Kavelin's part: every thread is left as its
// launcher left it, and a thread whose launcher has not resumed it yet stays
// suspended, as its launcher wants.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/processes.h"

namespace kavelin {

class ThreadHold {
 public:
  // Kavelin's part of each thread's count: that many resumes by others in
  // one check's time still leave the thread stopped.
  static constexpr std::uint32_t kMargin = 8;

  explicit ThreadHold(std::unique_ptr<platform::ProcessHandle> process) noexcept : process_(std::move(process)) {}

  // Suspends every thread: each once first, until a look at the process finds
  // no thread that is not stopped, so that none can start another meanwhile;
  // then each up to Kavelin's part. Also holds again after Let. False when
  // the process is not held as a whole: it has ended, or a thread of it could
  // not be opened or suspended (and runs on); what was suspended stays so
  // until Let. A process that has no thread yet counts as held: its first
  // threads are stopped by the next Keep.
  [[nodiscard]] bool Take() noexcept;
  // Takes over the hold an earlier run of Kavelin left on the process: the
  // bottom kMargin of each thread's count is taken as Kavelin's part, and
  // every thread is held as by Take. False, and nothing suspended, unless
  // every thread is suspended now (a process that runs was never Kavelin's
  // to hold), or as for Take.
  [[nodiscard]] bool Adopt() noexcept;
  // What a check found, once a thread of the process had been held.
  enum class Finding {
    Quiet,       // every thread as it was left
    Lowered,     // Kavelin's part of a count was taken off, but none came down to 0
    Ran,         // a thread was found running
    OutOfReach,  // a thread appeared that Kavelin cannot open: it runs
  };
  // Brings every thread back to the launcher's part plus Kavelin's and stops
  // threads that have appeared since. Ran: one Kavelin held found at count 0,
  // or a new one at 0 once a thread had been held.
  [[nodiscard]] Finding Keep() noexcept;
  // Removes Kavelin's part from every thread; the threads stay open, so that
  // Take can hold the same threads again.
  void Let() noexcept;

  [[nodiscard]] platform::ProcessHandle& Process() const noexcept { return *process_; }
  // Threads open now.
  [[nodiscard]] std::size_t Threads() const noexcept { return threads_.size(); }

 private:
  struct Thread {
    std::unique_ptr<platform::ThreadHandle> Handle;
    std::uint32_t Ours = 0;     // Kavelin's part of its count
    bool RefusalNoted = false;  // a suspend the system refused while held has been noted
  };
  // Opens the threads not known yet and adds them, Ours 0; forgets known ones
  // that have ended. adopt: each new one's count up to kMargin is Ours.
  // Returns the number added, or -1 when the threads cannot be listed.
  [[nodiscard]] int TakeNewThreads(bool adopt) noexcept;
  // Suspends each thread that Kavelin has no part in yet, once, and the new
  // threads found until nothing new turns up. True when one of them had run
  // (its count was 0).
  // noteRefusals: a suspend the system refuses is noted (NoteSuspendRefused).
  bool StopAll(bool adopt, bool noteRefusals) noexcept;
  // Suspends thread until Kavelin's part is kMargin. True when it found the
  // thread running (its count at 0).
  static bool TopUp(Thread& thread) noexcept;
  // Notes a resume of thread that the system refused, unless the thread has ended.
  void NoteResumeFailed(const Thread& thread) const noexcept;
  // Notes, once per thread, a suspend the system refused while the process
  // is held, unless the thread has ended: that thread runs unheld.
  void NoteSuspendRefused(Thread& thread) const noexcept;
  [[nodiscard]] bool Holding() const noexcept;
  // Every thread that has not ended is held, and none was out of reach at the last look.
  [[nodiscard]] bool Whole() noexcept;

  std::unique_ptr<platform::ProcessHandle> process_;
  std::vector<Thread> threads_;
  bool heldAny_ = false;     // a thread of it has been held: a new thread found running has run while held
  bool outOfReach_ = false;  // the last look found a thread that could not be opened
};

}  // namespace kavelin
