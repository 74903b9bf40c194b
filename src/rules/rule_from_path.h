#pragma once
// Making a rule from a program path: the one recipe that the decision prompt,
// the rule manager and the recent-programs picker share. The places differ in
// what they check, whether they look for an equal rule, when a ban's marker
// folder is placed and what they tell the user; that is the table
// RulePlaceRules. The recipe only reports what happened: the window shows
// the message and adds the rule to its lists.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "facts/file_facts.h"
#include "rules/rule_record.h"
#include "rules/rule_store.h"

namespace kavelin {

enum class RulePlace : std::uint8_t {
  PromptTrust,  // the prompt's "以后不再拦截": kind 0 for the program, 1 for its parent, by the judged hash
  PromptBan,    // the prompt's "封禁该程序": kind 2 for the program
  RuleManager,  // the rule manager's "自定义...": the kind of its tab
  Picker,       // the recent-programs picker: the kind of the manager's tab, per program
};

enum class MarkerTiming : std::uint8_t {
  None,
  BeforeRule,  // placed first; when it cannot be placed no rule is made
  AfterRule,   // placed once the rule is stored; whether it stands is not looked at
};

struct RulePlaceRules {
  bool RequireFile;       // a missing file gives FileMissing
  bool RequireHash;       // a trust rule without a hash gives NoHash
  bool LookForDuplicate;  // an equal rule already stored gives Duplicate
  MarkerTiming Marker;    // for bans
  // What the place shows for each outcome; empty where it shows nothing.
  std::string_view FileMissingMessage;
  std::string_view NoHashMessage;
  std::string_view DuplicateMessage;
  std::string_view BanFailedMessage;
};

[[nodiscard]] const RulePlaceRules& RulesOf(RulePlace place) noexcept;

enum class RuleOutcome : std::uint8_t {
  Stored,       // appended to Trust.dat
  Duplicate,    // an equal rule was stored already; nothing stored
  FileMissing,  // no such file; nothing stored
  NoHash,       // a trust rule for a file that cannot be hashed; nothing stored
  BanFailed,    // the ban marker could not be placed, or its rule not stored; no ban
  NotStored,    // Trust.dat could not be written
};

struct RuleResult {
  RuleOutcome Outcome = RuleOutcome::NotStored;
  RuleRecord Rule;  // the rule as made: what to show in the rule manager when Stored
};

// Makes a rule of kind for the program at path and stores it as place does.
[[nodiscard]] RuleResult MakeRuleFromPath(platform::FileSystem& files, RuleStore& store, RulePlace place,
                                          const std::string& path, RuleKind kind) noexcept;
// The same with the hashes already known instead of ones read now: the prompt
// trusts the file as it was judged, and a file swapped while the prompt was
// open must not be what gets trusted. A trust rule whose hash is empty is
// refused where the place requires a hash (NoHash). The SHA-256 is kept
// beside the rule (see RuleStore).
[[nodiscard]] RuleResult MakeRuleWithHash(platform::FileSystem& files, RuleStore& store, RulePlace place,
                                          const std::string& path, RuleKind kind, const FileHashes& hashes) noexcept;

// The message the place shows for the outcome; empty when it shows none.
[[nodiscard]] std::string_view MessageFor(RulePlace place, RuleOutcome outcome) noexcept;

}  // namespace kavelin
