#pragma once
// The wake-ups a thread of the code under test gives (a signature checker's
// answers, say), counted, for a test to wait until enough have come.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kavelin::test {

class WakeCount {
 public:
  // Any thread.
  void Wake() {
    const std::lock_guard lock(mutex_);
    ++wakes_;
    woken_.notify_all();
  }
  // True when count wake-ups in all have come within 5 s.
  [[nodiscard]] bool AwaitAtLeast(int count) {
    std::unique_lock lock(mutex_);
    return woken_.wait_for(lock, std::chrono::seconds(5), [&] { return wakes_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  int wakes_ = 0;
};

}  // namespace kavelin::test
