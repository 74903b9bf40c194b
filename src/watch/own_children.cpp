#include "watch/own_children.h"

#include <algorithm>

#include "common/diagnostics.h"

namespace kavelin {

void OwnChildren::Started(std::uint32_t pid, std::uint64_t creationTime) noexcept {
  if (creationTime == 0) return;
  try {
    const std::lock_guard lock(mutex_);
    if (children_.size() == kKept) children_.pop_front();
    children_.push_back({pid, creationTime});
  } catch (...) {
    // Not recorded: the child is held and presented like any other program.
    diagnostics::Note({.Source = "hold", .What = "no memory to record a child of Kavelin's", .Pid = pid});
  }
}

bool OwnChildren::StartedByKavelin(std::uint32_t pid, std::uint64_t creationTime) const noexcept {
  if (creationTime == 0) return false;
  const std::lock_guard lock(mutex_);
  return std::any_of(children_.begin(), children_.end(),
                     [&](const Child& c) { return c.Pid == pid && c.CreationTime == creationTime; });
}

}  // namespace kavelin
