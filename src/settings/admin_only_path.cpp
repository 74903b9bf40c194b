#include "settings/admin_only_path.h"

namespace kavelin {
namespace {

using platform::Trustee;
namespace rights = platform::rights;

// The rights that can put other code or other data at a path.
constexpr std::uint32_t kReplacingRights = rights::kDeleteChild | rights::kDelete | rights::kWriteDac |
                                           rights::kWriteOwner | rights::kGenericAll | rights::kGenericWrite;
// On the file and its own folder, writing into it as well.
constexpr std::uint32_t kWritingRights = kReplacingRights | rights::kWriteData | rights::kAppendData;

bool Privileged(Trustee who) noexcept {
  return who == Trustee::Administrators || who == Trustee::System || who == Trustee::TrustedInstaller;
}

bool OthersMay(const platform::ObjectSecurity& object, std::uint32_t harmful) noexcept {
  if (object.NullDacl) return true;
  for (const platform::AllowedAce& ace : object.Allowed) {
    if (ace.InheritOnly || Privileged(ace.Who)) continue;
    if ((ace.Mask & harmful) != 0) return true;
  }
  return false;
}

}  // namespace

PathVerdict JudgePath(const platform::PathSecurity& facts) noexcept {
  if (facts.OnShare) return PathVerdict::OnShare;
  // A path without its file and at least one folder was not read whole.
  if (facts.Chain.size() < 2) return PathVerdict::Unreadable;
  for (const platform::ObjectSecurity& object : facts.Chain) {
    if (!Privileged(object.Owner)) return PathVerdict::OwnerNotAdmin;
  }
  for (std::size_t i = 0; i < facts.Chain.size(); ++i) {
    if (OthersMay(facts.Chain[i], i < 2 ? kWritingRights : kReplacingRights)) return PathVerdict::WritableByOthers;
  }
  return PathVerdict::AdminOnly;
}

PathVerdict JudgePathAt(platform::PathSecurityReader& reader, const std::string& path) noexcept {
  platform::PathSecurity facts;
  try {
    if (!reader.Read(path, facts)) return PathVerdict::Unreadable;
    return JudgePath(facts);
  } catch (...) {
    return PathVerdict::Unreadable;
  }
}

}  // namespace kavelin
