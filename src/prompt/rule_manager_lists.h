#pragma once
// The rule manager's three lists, as the decision prompt fills them: a rule
// the prompt stores shows up there at once while the manager is open.

#include "rules/rule_record.h"

namespace kavelin {

class RuleManagerLists {
 public:
  virtual ~RuleManagerLists() = default;
  [[nodiscard]] virtual bool RuleManagerOpen() const noexcept = 0;
  // Adds the rule to the list of its kind.
  virtual void AddRuleToLists(const RuleRecord& rule) noexcept = 0;
  // A record was changed in place (a trusted program's new hash).
  virtual void RulesReplaced() noexcept = 0;
};

}  // namespace kavelin
