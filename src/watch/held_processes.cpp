#include "watch/held_processes.h"

#include <algorithm>

namespace kavelin {

std::vector<HeldProcesses::Entry>::iterator HeldProcesses::Find(std::uint32_t pid) noexcept {
  return std::find_if(entries_.begin(), entries_.end(), [pid](const Entry& e) { return e.Process.Pid == pid; });
}

bool HeldProcesses::Hold(const HeldProcess& process) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    if (!processes_.Suspend(process.Pid)) return false;
    const auto found = Find(process.Pid);
    if (found != entries_.end()) {
      // A PID still recorded belongs to a process that ended unseen: this is another.
      *found = Entry{process, false};
    } else {
      entries_.push_back(Entry{process, false});
    }
    return true;
  } catch (...) {
    (void)processes_.Resume(process.Pid);  // not recorded: nobody would release it
    return false;
  }
}

void HeldProcesses::Release(std::uint32_t pid) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = Find(pid);
  const bool running = found != entries_.end() && found->LetGo;
  if (found != entries_.end()) entries_.erase(found);
  if (!running) (void)processes_.Resume(pid);
}

void HeldProcesses::Forget(std::uint32_t pid) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = Find(pid);
  if (found != entries_.end()) entries_.erase(found);
}

void HeldProcesses::LetGoBriefly() noexcept {
  const std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (entry.LetGo) continue;
    (void)processes_.Resume(entry.Process.Pid);
    entry.LetGo = true;
  }
}

void HeldProcesses::HoldAgain() noexcept {
  const std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (!entry.LetGo) continue;
    (void)processes_.Suspend(entry.Process.Pid);
    entry.LetGo = false;
  }
}

std::size_t HeldProcesses::Count() const noexcept {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

std::vector<HeldProcess> HeldProcesses::Held() const {
  const std::lock_guard lock(mutex_);
  std::vector<HeldProcess> held;
  held.reserve(entries_.size());
  for (const Entry& entry : entries_) held.push_back(entry.Process);
  return held;
}

}  // namespace kavelin
