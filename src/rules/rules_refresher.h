#pragma once
// Keeps the rules in memory in step with Trust.dat from a thread of its own:
// every period it asks the store to read the file again if it changed
// (RuleStore::RefreshIfChanged). The refresh opens the file, and another
// program can hold that open up for as long as it likes (an oplock it never
// lets go of); on this thread that holds up nothing but the next refresh,
// where on the window thread it would hold up every prompt.
//
// Threads: the thread that makes it calls Start and Stop.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "rules/rule_store.h"

namespace kavelin {

class RulesRefresher {
 public:
  // rules outlives the refresher, and whatever it reads through too.
  RulesRefresher(RuleStore& rules, std::chrono::milliseconds period) noexcept : rules_(rules), period_(period) {}
  // Stops, unless stopped already (see Stop).
  ~RulesRefresher() { (void)Stop(std::chrono::seconds(5)); }
  RulesRefresher(const RulesRefresher&) = delete;
  RulesRefresher& operator=(const RulesRefresher&) = delete;

  // Starts the thread; false when the system would not start one (the caller
  // then refreshes on its own thread).
  [[nodiscard]] bool Start() noexcept;
  // Ends the thread, waiting up to patience for a refresh under way. False
  // when one is still stuck then: the thread is left to the process's end,
  // and the refresher, the store and what it reads through must be left
  // alive for it (never destroyed).
  [[nodiscard]] bool Stop(std::chrono::milliseconds patience) noexcept;
  // Whether the thread has not returned yet; after a Stop that gave up on it,
  // tells when it has ended after all.
  [[nodiscard]] bool Running() noexcept {
    const std::lock_guard lock(mutex_);
    return running_;
  }

 private:
  void Run() noexcept;

  RuleStore& rules_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool running_ = false;  // the thread has not returned yet
  std::thread thread_;
};

}  // namespace kavelin
