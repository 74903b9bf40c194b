#include "watch/trust_policy.h"

namespace kavelin {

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
  if (IsRealParent(parent.RecordedPid, parent.ChildCreated, parent.Created) && parent.PathKnown &&
      lookup.ParentVouched()) {
    return TrustVerdict::ParentTrusted;
  }
  return program.Held ? TrustVerdict::HoldForPrompt : TrustVerdict::NotHeld;
}

}  // namespace kavelin
