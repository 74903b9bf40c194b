#include "watch/system_starters.h"

#include "watch/image_path.h"
#include "watch/process_facts.h"
#include "watch/trust_policy.h"

namespace kavelin {

bool SystemStarters::StartsForOthers(std::uint32_t pid) noexcept {
  try {
    if (!systemDir_) systemDir_ = GetSystemDir(paths_);
    return MadeBySystem(pid, GetProcessImagePath(processes_, paths_, pid), *systemDir_);
  } catch (...) {
    return false;
  }
}

}  // namespace kavelin
