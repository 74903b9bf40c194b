#pragma once
// The rule manager's lists as the decision prompt fills them: a rule the
// prompt stores shows up in the manager at once while it is open. Window
// thread only, as both of them.

#include "prompt/rule_manager_lists.h"
#include "rules/rule_manager.h"

namespace kavelin::app {

class ManagerLists final : public RuleManagerLists {
 public:
  explicit ManagerLists(RuleManager& manager) : manager_(manager) {}
  [[nodiscard]] bool RuleManagerOpen() const noexcept override { return manager_.RuleManagerOpen(); }
  void AddRuleToLists(const RuleRecord& rule) noexcept override { manager_.AddRuleToLists(rule); }
  void RulesReplaced() noexcept override { manager_.ReloadLists(); }

 private:
  RuleManager& manager_;
};

}  // namespace kavelin::app
