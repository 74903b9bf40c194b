#include "watch/system_starters.h"

#include <string>

#include "common/text.h"
#include "watch/image_path.h"
#include "watch/trust_policy.h"

namespace kavelin {

bool SystemStarters::StartsForOthers(std::uint32_t pid) noexcept {
  try {
    if (!systemDir_) systemDir_ = GetSystemDir(paths_);
    // The name the system gives, not made long: that would ask the file
    // system, which another program can keep from answering, and this
    // thread holds processes. A short spelling is no starter: held stays held.
    std::string path;
    if (!processes_.QueryImageName(pid, path)) return false;
    return MadeBySystem(pid, CutAtNul(path), *systemDir_);
  } catch (...) {
    return false;
  }
}

bool SystemStarters::MadeBefore(std::uint32_t pid, std::uint64_t time) noexcept {
  std::uint64_t made = 0;
  if (time == 0 || !processes_.QueryCreationTime(pid, made)) return true;
  return made < time;
}

}  // namespace kavelin
