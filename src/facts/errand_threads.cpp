/*
 * Runs errands on a pool of detached threads for callers that wait only until a deadline; each
 * thread makes its own ErrandPlatform. RunWithin queues a Slot, starting a thread when no idle
 * thread is free for it, up to mostThreads_. It then waits on Finished for the slot's Done. A
 * caller that gives up marks GivenUp, and a thread that takes such a slot skips it.
 */
#include "facts/errand_threads.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace kavelin {

struct ErrandThreads::Slot {
  Errand Job;
  bool Done = false;
  bool GivenUp = false;  // late before a thread took it: never started
};

struct ErrandThreads::Shared {
  explicit Shared(MakePlatform make) : Make(std::move(make)) {}
  MakePlatform Make;
  std::mutex Lock;
  std::condition_variable Work;      // to the threads: an errand waits, or stop
  std::condition_variable Finished;  // to callers: an errand is done
  std::deque<std::shared_ptr<Slot>> Waiting;
  std::size_t Threads = 0;
  std::size_t Idle = 0;
  bool Stopping = false;
};

ErrandThreads::ErrandThreads(MakePlatform make, FileWaits* callerWaits, std::size_t mostThreads)
    : shared_(std::make_shared<Shared>(std::move(make))), callerWaits_(callerWaits), mostThreads_(mostThreads) {}

ErrandThreads::~ErrandThreads() {
  const std::lock_guard lock(shared_->Lock);
  shared_->Stopping = true;
  shared_->Work.notify_all();
}

void ErrandThreads::Work(const std::shared_ptr<Shared>& shared) noexcept {
  std::unique_ptr<ErrandPlatform> platform;
  try {
    platform = shared->Make();
  } catch (...) {
    // A thread without a platform skips the loop, runs no errand and ends at once, taking itself
    // out of Threads.
    platform = nullptr;
  }
  std::unique_lock lock(shared->Lock);
  while (platform != nullptr) {
    ++shared->Idle;
    // Idle counts only threads waiting here, so Threads minus Idle is the number busy.
    shared->Work.wait(lock, [&] { return shared->Stopping || !shared->Waiting.empty(); });
    --shared->Idle;
    // Stopping is checked first, so errands still queued are left undone.
    if (shared->Stopping) break;
    const std::shared_ptr<Slot> slot = std::move(shared->Waiting.front());
    shared->Waiting.pop_front();
    // Given up while queued: dropped without running, and Done stays false.
    if (slot->GivenUp) continue;
    lock.unlock();
    try {
      slot->Job(*platform);
    } catch (...) {
      // What it did not finish counts as not known, as a late errand does.
    }
    lock.lock();
    slot->Done = true;
    shared->Finished.notify_all();
  }
  --shared->Threads;
}

bool ErrandThreads::RunWithin(std::chrono::milliseconds deadline, Errand errand) noexcept {
  try {
    auto slot = std::make_shared<Slot>();
    slot->Job = std::move(errand);
    std::unique_lock lock(shared_->Lock);
    // Example: with Idle 1 and one slot already waiting, 1 <= 1, so this errand needs a new
    // thread.
    if (shared_->Idle <= shared_->Waiting.size()) {
      if (shared_->Threads >= mostThreads_) return false;
      std::thread(&ErrandThreads::Work, shared_).detach();
      ++shared_->Threads;
    }
    shared_->Waiting.push_back(slot);
    shared_->Work.notify_one();
    const FileWaits::Scope wait(callerWaits_);
    // wait_for releases the lock while it waits, so a thread can take the slot.
    if (shared_->Finished.wait_for(lock, deadline, [&slot] { return slot->Done; })) return true;
    // Set with the lock held again, so a thread that has not yet taken the slot sees it; one
    // already running the errand finishes it unseen.
    slot->GivenUp = true;
    return false;
  } catch (...) {
    return false;  // no memory, or no thread to be had
  }
}

std::size_t ErrandThreads::Threads() const noexcept {
  const std::lock_guard lock(shared_->Lock);
  return shared_->Threads;
}

std::size_t ErrandThreads::Busy() const noexcept {
  const std::lock_guard lock(shared_->Lock);
  return shared_->Threads - shared_->Idle;
}

}  // namespace kavelin
