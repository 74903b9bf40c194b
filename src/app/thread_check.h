#pragma once
// Remembers one thread and, in debug builds, stops the program when a method
// meant for that thread is called from another: state that one thread owns
// without a lock is then never touched from a second one unnoticed. Release
// builds check nothing.

#include <cassert>
#include <thread>

namespace kavelin::app {

class ThreadCheck {
 public:
  // The thread that makes it is the one it expects.
  ThreadCheck() noexcept : owner_(std::this_thread::get_id()) {}

  // Debug builds: aborts unless called on the thread expected.
  void Check() const noexcept { assert(OnOwner() && "called on a thread that does not own this object"); }
  [[nodiscard]] bool OnOwner() const noexcept { return std::this_thread::get_id() == owner_; }

 private:
  std::thread::id owner_;
};

}  // namespace kavelin::app
