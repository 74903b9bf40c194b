#include "watch/thread_hold.h"

#include <algorithm>
#include <unordered_set>

#include "common/diagnostics.h"
#include "platform/this_thread.h"

namespace kavelin {
namespace {

// A look at the process that finds every thread stopped ends a stop. Threads
// that keep appearing (another program creating them in the process) are
// left to the next Keep after this many looks.
constexpr int kStopLooks = 8;

}  // namespace

int ThreadHold::TakeNewThreads(bool adopt) noexcept {
  try {
    std::vector<std::unique_ptr<platform::ThreadHandle>> listed;
    bool allOpened = true;
    if (!process_->OpenThreads(listed, allOpened)) return -1;
    outOfReach_ = !allOpened;
    // Every check lists every thread: sets keep a program of many threads
    // from making each check, and with it every new hold, quadratic.
    std::unordered_set<std::uint32_t> listedTids;
    listedTids.reserve(listed.size());
    for (const auto& handle : listed) listedTids.insert(handle->Tid());
    // Kept open, a thread's ID names no other thread: an ID listed again is
    // the same thread, and a thread gone from the list may be forgotten once
    // it has ended.
    std::erase_if(threads_, [&](const Thread& known) {
      return !listedTids.contains(known.Handle->Tid()) && known.Handle->Ended();
    });
    std::unordered_set<std::uint32_t> knownTids;
    knownTids.reserve(threads_.size());
    for (const Thread& known : threads_) knownTids.insert(known.Handle->Tid());
    threads_.reserve(threads_.size() + listed.size());
    int added = 0;
    for (std::unique_ptr<platform::ThreadHandle>& handle : listed) {
      // A known thread: the second handle closes.
      if (!knownTids.insert(handle->Tid()).second) continue;
      Thread thread{std::move(handle), 0, false};
      std::uint32_t count = 0;
      if (adopt && thread.Handle->SuspendCount(count)) thread.Ours = std::min(count, kMargin);
      threads_.push_back(std::move(thread));
      ++added;
    }
    return added;
  } catch (...) {
    // No memory for the list: this look stops nothing new, the next may.
    diagnostics::Note({.Source = "hold", .What = "no memory to list the threads", .Pid = process_->Pid()});
    return -1;
  }
}

bool ThreadHold::StopAll(bool adopt, bool noteRefusals) noexcept {
  bool ran = false;
  for (int look = 0; look < kStopLooks; ++look) {
    if (TakeNewThreads(adopt && look == 0) < 0) break;
    bool stopped = false;
    for (Thread& thread : threads_) {
      if (thread.Ours != 0) continue;
      std::uint32_t previous = 0;
      if (!thread.Handle->Suspend(previous)) {
        if (noteRefusals) NoteSuspendRefused(thread);
        continue;
      }
      ++thread.Ours;
      stopped = true;
      ran = ran || previous == 0;
    }
    // Every thread listed was stopped before this look: none can have
    // started another since.
    if (!stopped) break;
  }
  return ran;
}

void ThreadHold::NoteResumeFailed(const Thread& thread) const noexcept {
  const std::uint32_t error = platform::LastSystemError();
  if (thread.Handle->Ended()) return;  // nothing left to let go
  // The thread stays stopped, and its program may look frozen for good: the
  // line is all anyone has to tell why.
  diagnostics::Note({.Source = "hold",
                     .What = "resuming a thread failed",
                     .Pid = process_->Pid(),
                     .Tid = thread.Handle->Tid(),
                     .SystemError = error});
}

void ThreadHold::NoteSuspendRefused(Thread& thread) const noexcept {
  const std::uint32_t error = platform::LastSystemError();
  // Before the first hold a refusal means the process is not held at all,
  // which whoever asked for the hold is told.
  if (!heldAny_ || thread.RefusalNoted || thread.Handle->Ended()) return;
  thread.RefusalNoted = true;
  diagnostics::Note({.Source = "hold",
                     .What = "suspending a thread of a held process failed",
                     .Pid = process_->Pid(),
                     .Tid = thread.Handle->Tid(),
                     .SystemError = error});
}

bool ThreadHold::TopUp(Thread& thread) noexcept {
  bool ran = false;
  while (thread.Ours < kMargin) {
    std::uint32_t previous = 0;
    if (!thread.Handle->Suspend(previous)) break;  // ended, or at the system's limit
    // At 0 it was running: whatever part was counted as Kavelin's had been
    // taken away since its count was read.
    if (previous == 0) {
      thread.Ours = 0;
      ran = true;
    }
    ++thread.Ours;
  }
  return ran;
}

bool ThreadHold::Holding() const noexcept {
  return std::any_of(threads_.begin(), threads_.end(), [](const Thread& t) { return t.Ours != 0; });
}

bool ThreadHold::Whole() noexcept {
  // One thread that runs on is the program running: a hold of the others
  // holds nothing.
  if (outOfReach_) return false;
  if (std::any_of(threads_.begin(), threads_.end(),
                  [](const Thread& t) { return t.Ours == 0 && !t.Handle->Ended(); })) {
    return false;
  }
  return Holding() || (threads_.empty() && !process_->Ended());
}

bool ThreadHold::Take() noexcept {
  // A fresh hold finds its threads running: that is no news. Whoever takes
  // the hold is told when it fails.
  (void)StopAll(false, false);
  for (Thread& thread : threads_) (void)TopUp(thread);
  heldAny_ = heldAny_ || Holding();
  return Whole();
}

bool ThreadHold::Adopt() noexcept {
  // Taken over only as an earlier run leaves it: every thread suspended. A
  // process that runs was not held by Kavelin, whatever the journal names,
  // and is not stopped now.
  const bool suspended = TakeNewThreads(true) > 0 &&
                         std::none_of(threads_.begin(), threads_.end(), [](const Thread& t) { return t.Ours == 0; });
  if (!suspended) {
    threads_.clear();
    return false;
  }
  (void)StopAll(true, false);
  for (Thread& thread : threads_) (void)TopUp(thread);
  if (Holding()) {
    heldAny_ = true;
    return true;
  }
  return threads_.empty() && !process_->Ended();
}

ThreadHold::Finding ThreadHold::Keep() noexcept {
  bool lowered = false;
  for (Thread& thread : threads_) {
    std::uint32_t count = 0;
    if (!thread.Handle->SuspendCount(count)) continue;  // ended: the next look forgets it
    // What went missing was the launcher's first; the rest is Kavelin's.
    if (count < thread.Ours) {
      lowered = true;
      thread.Ours = count;
    }
  }
  // Threads Kavelin has no part in now, old and new, are stopped; one that was
  // at 0 has been running.
  bool ran = StopAll(false, true);
  // A resume that lands between the count read above and these suspends is
  // seen here.
  for (Thread& thread : threads_) ran = TopUp(thread) || ran;
  const bool held = heldAny_;
  heldAny_ = heldAny_ || Holding();
  if (!held) return Finding::Quiet;
  if (outOfReach_ && !process_->Ended()) return Finding::OutOfReach;
  if (ran) return Finding::Ran;
  return lowered ? Finding::Lowered : Finding::Quiet;
}

void ThreadHold::Let() noexcept {
  for (Thread& thread : threads_) {
    if (thread.Ours == 0) continue;
    std::uint32_t count = 0;
    if (thread.Handle->SuspendCount(count)) thread.Ours = std::min(thread.Ours, count);
    for (; thread.Ours > 0; --thread.Ours) {
      std::uint32_t previous = 0;
      if (!thread.Handle->Resume(previous)) {
        NoteResumeFailed(thread);
        break;
      }
      if (previous == 0) break;  // already at 0
    }
    thread.Ours = 0;
  }
}

}  // namespace kavelin
