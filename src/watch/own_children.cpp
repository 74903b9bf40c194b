#include "watch/own_children.h"

#include <algorithm>

#include "common/diagnostics.h"

namespace kavelin {

void OwnChildren::Launching() noexcept {
  const std::lock_guard lock(mutex_);
  ++launches_;
}

void OwnChildren::Launched(std::uint32_t pid, std::uint64_t creationTime) noexcept {
  bool recorded = true;
  {
    // The child is recorded in the same step that ends the call's standing,
    // so the watch sees either the call under way or its child recorded.
    const std::lock_guard lock(mutex_);
    if (launches_ > 0) --launches_;
    recorded = Record(pid, creationTime);
  }
  if (!recorded) NoteNotRecorded(pid);
}

void OwnChildren::Started(std::uint32_t pid, std::uint64_t creationTime) noexcept {
  bool recorded = true;
  {
    const std::lock_guard lock(mutex_);
    recorded = Record(pid, creationTime);
  }
  if (!recorded) NoteNotRecorded(pid);
}

bool OwnChildren::Record(std::uint32_t pid, std::uint64_t creationTime) noexcept {
  if (pid == 0 || creationTime == 0) return true;
  try {
    if (children_.size() == kKept) children_.pop_front();
    children_.push_back({pid, creationTime});
    return true;
  } catch (...) {
    return false;
  }
}

void OwnChildren::NoteNotRecorded(std::uint32_t pid) noexcept {
  // Written outside the lock the watch thread reads through. Not recorded:
  // the child is held and presented like any other program.
  diagnostics::Note({.Source = "hold", .What = "no memory to record a child of Kavelin's", .Pid = pid});
}

OwnChildren::Standing OwnChildren::Of(std::uint32_t pid, std::uint64_t creationTime) const noexcept {
  const std::lock_guard lock(mutex_);
  Standing standing;
  standing.LaunchUnderWay = launches_ > 0;
  standing.StartedByKavelin = creationTime != 0 && std::any_of(children_.begin(), children_.end(), [&](const Child& c) {
                                return c.Pid == pid && c.CreationTime == creationTime;
                              });
  return standing;
}

}  // namespace kavelin
