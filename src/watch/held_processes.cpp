#include "watch/held_processes.h"

#include <algorithm>

#include "watch/hold_journal.h"

namespace kavelin {

std::uint32_t ImagePathHash(const std::string& path) noexcept {
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    hash = (hash ^ byte) * 16777619u;
  }
  return hash == 0 ? 1 : hash;
}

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
    Journal();  // before anyone is asked about it
    return true;
  } catch (...) {
    (void)processes_.Resume(process.Pid);  // not recorded: nobody would release it
    return false;
  }
}

void HeldProcesses::Release(std::uint32_t pid) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = Find(pid);
  const bool recorded = found != entries_.end();
  const bool running = recorded && found->LetGo;
  if (recorded) entries_.erase(found);
  if (!running) (void)processes_.Resume(pid);
  if (recorded) Journal();
}

void HeldProcesses::Forget(std::uint32_t pid) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = Find(pid);
  if (found == entries_.end()) return;
  entries_.erase(found);
  Journal();
}

void HeldProcesses::LearnCreationTime(std::uint32_t pid, std::uint64_t creationTime) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = Find(pid);
  if (found == entries_.end() || found->Process.CreationTime != 0 || creationTime == 0) return;
  found->Process.CreationTime = creationTime;
  Journal();
}

void HeldProcesses::Adopt(const std::vector<HeldProcess>& verified) noexcept {
  try {
    const std::lock_guard lock(mutex_);
    for (const HeldProcess& process : verified) {
      if (Find(process.Pid) == entries_.end()) entries_.push_back(Entry{process, false});
    }
    Journal();  // what has ended is dropped
  } catch (...) {
  }
}

void HeldProcesses::Journal() noexcept {
  if (journal_ == nullptr) return;
  try {
    std::vector<HeldProcess> held;
    held.reserve(entries_.size());
    for (const Entry& entry : entries_) held.push_back(entry.Process);
    (void)journal_->Write(held);
  } catch (...) {
  }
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
