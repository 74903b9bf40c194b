#pragma once
// Whether the window thread is waiting on a file. A file that another program
// holds up (an oplock it never lets go of, a share that does not answer) can
// keep the window thread from answering for as long as that program likes;
// letting the held programs run would not end that wait, so the stall relief
// does not do it then (see StallRelief). Code that may wait on a file marks
// the wait with a Scope; only the waits of the thread that made the FileWaits
// (the window thread) count, so the same code may run on other threads too.
// Any thread reads whether one is under way.

#include <atomic>
#include <thread>

namespace kavelin {

class FileWaits {
 public:
  FileWaits() noexcept : owner_(std::this_thread::get_id()) {}

  // Marks one wait for as long as it lives, when on the owner's thread; a
  // null waits marks nothing.
  class Scope {
   public:
    explicit Scope(FileWaits* waits) noexcept
        : waits_(waits != nullptr && waits->owner_ == std::this_thread::get_id() ? waits : nullptr) {
      if (waits_ != nullptr) waits_->calls_.fetch_add(1);
    }
    explicit Scope(FileWaits& waits) noexcept : Scope(&waits) {}
    ~Scope() {
      if (waits_ != nullptr) waits_->calls_.fetch_sub(1);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    FileWaits* waits_;
  };

  [[nodiscard]] bool Waiting() const noexcept { return calls_.load() > 0; }

 private:
  std::thread::id owner_;
  std::atomic<int> calls_{0};
};

}  // namespace kavelin
