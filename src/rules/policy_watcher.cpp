/*
 * Keeps the policy in force as the keys change: ApplyPolicy reads both keys, gives the new policy
 * to the rule store and writes each skipped value to the diagnostics, and PolicyWatcher's thread
 * repeats Round until Stop sets stop_. A reading that fails returns null, so neither the store nor
 * changed hears of it and the policy already in force stays.
 */
#include "rules/policy_watcher.h"

#include "common/diagnostics.h"

namespace kavelin {

void NotePolicyProblems(const Policy& policy) noexcept {
  for (const PolicyProblem& problem : policy.Problems) {
    try {
      // "HKLM\...\TrustedPrograms\Label: why", as the path of the line.
      std::string where = problem.Key;
      if (!problem.Name.empty()) {
        where += '\\';
        where += problem.Name;
      }
      where += ": ";
      where += problem.Why;
      diagnostics::Note({.Source = "policy", .What = "a policy value skipped", .Path = where});
    } catch (...) {
      // Without memory for the path, the problem still gets its line, only without naming the
      // value.
      diagnostics::Note({.Source = "policy", .What = "a policy value skipped"});
    }
  }
}

std::shared_ptr<const Policy> ApplyPolicy(platform::PolicyRegistry& registry, RuleStore& rules) noexcept {
  try {
    auto policy = std::make_shared<const Policy>(ReadPolicy(registry));
    rules.SetPolicy(policy);
    NotePolicyProblems(*policy);
    return policy;
  } catch (...) {
    // The policy in force stays until the next change is read.
    diagnostics::Note({.Source = "policy", .What = "no memory to read the policy keys"});
    return nullptr;
  }
}

void PolicyWatcher::Round(std::chrono::milliseconds wait) noexcept {
  // When the wait reports no change nothing is read, so the thread's loop gets back to stop_ after
  // each wait.
  if (!registry_.WaitForChange(wait)) return;
  const std::shared_ptr<const Policy> policy = ApplyPolicy(registry_, rules_);
  // changed_ gets only a policy that was read and stored; a failure inside it is noted and does
  // not end the thread.
  if (policy && changed_) {
    try {
      changed_(policy);
    } catch (...) {
      diagnostics::Note({.Source = "policy", .What = "passing a changed policy on failed"});
    }
  }
}

bool PolicyWatcher::Start() noexcept {
  try {
    thread_ = std::thread([this] {
      while (!stop_.load()) Round(kStopCheck);
    });
    return true;
  } catch (...) {
    return false;
  }
}

void PolicyWatcher::Stop() noexcept {
  // stop_ is set before the join, so the thread leaves after its current Round; a second call, as
  // from the destructor, finds the thread no longer joinable.
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
}

}  // namespace kavelin
