#include "watch/trust_policy.h"

#include "common/text.h"

namespace kavelin {

bool MadeBySystem(std::uint32_t creatorPid, std::string_view creatorPath, std::string_view systemDir) noexcept {
  if (creatorPid == kSystemPid) return true;
  if (systemDir.empty() || creatorPath.size() <= systemDir.size() + 1) return false;
  if (!SameAsciiNoCase(creatorPath.substr(0, systemDir.size()), systemDir) || creatorPath[systemDir.size()] != '\\') {
    return false;
  }
  const std::string_view name = creatorPath.substr(systemDir.size() + 1);
  return SameAsciiNoCase(name, "services.exe") || SameAsciiNoCase(name, "svchost.exe");
}

bool IsRealParent(std::int32_t recordedPid, std::uint64_t childCreated,
                  const std::optional<std::uint64_t>& parentCreated) noexcept {
  return recordedPid > 0 && childCreated != 0 && parentCreated && *parentCreated <= childCreated;
}

TrustVerdict JudgeTrust(const ProgramTrustFacts& program, TrustLookup& lookup) {
  if (program.StartedByKavelin) return TrustVerdict::OwnChild;
  // While Kavelin's call that starts a program has not returned, its child
  // cannot be told from a stranger naming Kavelin: neither is judged yet.
  if (program.NamesKavelinAsParent && program.OwnLaunchUnderWay) {
    return TrustVerdict::AwaitOwnRecord;
  }
  // A ban outweighs any trust: nothing is read for a banned program.
  if (program.Banned) return TrustVerdict::EndBanned;
  if (program.VouchedByCache || lookup.ProgramVouched()) return TrustVerdict::ProgramTrusted;
  const ParentTrustFacts parent = lookup.Parent();
  // A parent that did not make the process vouches for nothing, whatever its hash.
  const bool madeByParent = parent.Creator == CreatorStanding::Untraced || parent.Creator == CreatorStanding::Parent ||
                            parent.Creator == CreatorStanding::System || parent.Creator == CreatorStanding::Awaited;
  if (IsRealParent(parent.RecordedPid, parent.ChildCreated, parent.Created) && parent.PathKnown && madeByParent &&
      lookup.ParentVouched()) {
    return parent.Creator == CreatorStanding::Awaited ? TrustVerdict::AwaitCreator : TrustVerdict::ParentTrusted;
  }
  return program.Held ? TrustVerdict::HoldForPrompt : TrustVerdict::NotHeld;
}

}  // namespace kavelin
