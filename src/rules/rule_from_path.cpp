#include "rules/rule_from_path.h"

#include "common/diagnostics.h"
#include "common/file_exists.h"
#include "rules/ban_marker.h"
#include "rules/rule_messages.h"
#include "facts/file_facts.h"

namespace kavelin {
namespace {

// clang-format off
// A trust rule without a hash matches nothing, and the store would fill the
// gap by reading the file at the click: the prompt stores none (NoHash).
constexpr RulePlaceRules kPromptTrust{false, true,  false, MarkerTiming::None,       {}, {}, {}, {}};
constexpr RulePlaceRules kPromptBan  {false, false, true,  MarkerTiming::BeforeRule, {}, {}, {}, kBanFailedText};
// A ban added in the manager or the picker whose marker cannot be placed is
// no ban: nothing is stored, as at the prompt.
constexpr RulePlaceRules kRuleManager{true,  true,  true,  MarkerTiming::BeforeRule,
                                      kFileMissingText, kNoHashText, kDuplicateRuleText, kBanFailedText};
// The picker says nothing per program; it sums the duplicates up in
// kSomeDuplicatesText and failed bans in kBanFailedText after the last one.
constexpr RulePlaceRules kPicker     {false, false, true,  MarkerTiming::BeforeRule, {}, {}, {}, {}};
// clang-format on

RuleResult Done(RuleOutcome outcome, const RuleRecord& rule) { return {outcome, rule}; }

}  // namespace

const RulePlaceRules& RulesOf(RulePlace place) noexcept {
  switch (place) {
    case RulePlace::PromptTrust: return kPromptTrust;
    case RulePlace::PromptBan: return kPromptBan;
    case RulePlace::RuleManager: return kRuleManager;
    case RulePlace::Picker: return kPicker;
  }
  return kPromptTrust;
}

std::string_view MessageFor(RulePlace place, RuleOutcome outcome) noexcept {
  const RulePlaceRules& rules = RulesOf(place);
  switch (outcome) {
    case RuleOutcome::FileMissing: return rules.FileMissingMessage;
    case RuleOutcome::NoHash: return rules.NoHashMessage;
    case RuleOutcome::Duplicate: return rules.DuplicateMessage;
    case RuleOutcome::BanFailed: return rules.BanFailedMessage;
    case RuleOutcome::Stored:
    case RuleOutcome::NotStored: return {};
  }
  return {};
}

namespace {

// knownHashes: the hashes to store, or nullptr to read the file now.
RuleResult MakeRule(platform::FileSystem& files, RuleStore& store, RulePlace place, const std::string& path,
                    RuleKind kind, const FileHashes* knownHashes) noexcept {
  const RulePlaceRules& rules = RulesOf(place);
  RuleRecord rule;
  try {
    rule.Kind = static_cast<std::int32_t>(kind);
    rule.Path.Assign(path);
    if (rules.RequireFile && !FileExists(files, path)) return Done(RuleOutcome::FileMissing, rule);
    const bool isBan = kind == RuleKind::BannedProgram;
    FileHashes hashes;
    if (!isBan) {
      hashes = knownHashes != nullptr ? *knownHashes : GetFileHashes(files, path);
      rule.Hash.Assign(hashes.Md5);
      if (rules.RequireHash && hashes.Md5.empty()) return Done(RuleOutcome::NoHash, rule);
    }

    const bool markerFirst = isBan && rules.Marker == MarkerTiming::BeforeRule;
    const bool markerStoodBefore = markerFirst && FolderExists(files, BanMarkerPath(path));
    if (markerFirst && !SetBanMarker(files, path, BanMarkerAction::Place)) return Done(RuleOutcome::BanFailed, rule);

    if (rules.LookForDuplicate && store.FindRule(rule)) return Done(RuleOutcome::Duplicate, rule);

    if (!store.AppendRule(rule, hashes.Sha256)) {
      if (markerFirst) {
        // A marker without its record would be a ban nobody can see or lift:
        // take back the one just placed and report the ban as failed.
        if (!markerStoodBefore && !SetBanMarker(files, path, BanMarkerAction::Remove)) {
          diagnostics::Note(
              {.Source = "rules", .What = "taking back the marker of a ban not stored failed", .Path = path});
        }
        return Done(RuleOutcome::BanFailed, rule);
      }
      return Done(RuleOutcome::NotStored, rule);
    }
    // The ban stands in Trust.dat either way; without its marker only the
    // marker's own effect is missing.
    if (isBan && rules.Marker == MarkerTiming::AfterRule && !SetBanMarker(files, path, BanMarkerAction::Place)) {
      diagnostics::Note({.Source = "rules", .What = "placing the marker of a ban failed", .Path = path});
    }
    return Done(RuleOutcome::Stored, rule);
  } catch (...) {
    // Told to the user as not stored.
    diagnostics::Note({.Source = "rules", .What = "no memory to make a rule", .Path = path});
    return Done(RuleOutcome::NotStored, rule);
  }
}

}  // namespace

RuleResult MakeRuleFromPath(platform::FileSystem& files, RuleStore& store, RulePlace place, const std::string& path,
                            RuleKind kind) noexcept {
  return MakeRule(files, store, place, path, kind, nullptr);
}

RuleResult MakeRuleWithHash(platform::FileSystem& files, RuleStore& store, RulePlace place, const std::string& path,
                            RuleKind kind, const FileHashes& hashes) noexcept {
  return MakeRule(files, store, place, path, kind, &hashes);
}

}  // namespace kavelin
