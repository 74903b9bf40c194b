#pragma once
// Keeps Group Policy's rules and settings in force as the policy keys change,
// without a restart: a thread of its own waits for a change under the keys,
// reads them again, puts the new rules in the store at once (the watch
// judges the next start by them) and hands the policy to changed, which
// brings the settings and the lock to the window thread.
//
// Threads: the thread that makes it calls Start and Stop; changed runs on
// the watcher's thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/policy_registry.h"
#include "rules/policy_rules.h"
#include "rules/rule_store.h"

namespace kavelin {

// Each problem of the policy as one line of the diagnostics.
void NotePolicyProblems(const Policy& policy) noexcept;

// Reads both keys, puts the rules in the store, notes the problems; the policy read.
std::shared_ptr<const Policy> ApplyPolicy(platform::PolicyRegistry& registry, RuleStore& rules) noexcept;

class PolicyWatcher {
 public:
  using Changed = std::function<void(std::shared_ptr<const Policy>)>;
  // registry, rules and changed's targets outlive the watcher.
  PolicyWatcher(platform::PolicyRegistry& registry, RuleStore& rules, Changed changed) noexcept
      : registry_(registry), rules_(rules), changed_(std::move(changed)) {}
  ~PolicyWatcher() { Stop(); }
  PolicyWatcher(const PolicyWatcher&) = delete;
  PolicyWatcher& operator=(const PolicyWatcher&) = delete;

  // False when the system would not start a thread: the policy read at the
  // start then stays for the run.
  [[nodiscard]] bool Start() noexcept;
  // Ends the thread; it looks for the stop at least every kStopCheck.
  void Stop() noexcept;

  // One wait and, on a change, one reading: the thread's round, for tests.
  void Round(std::chrono::milliseconds wait) noexcept;

  static constexpr std::chrono::milliseconds kStopCheck{500};

 private:
  platform::PolicyRegistry& registry_;
  RuleStore& rules_;
  Changed changed_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kavelin
