#include "watch/start_ledger.h"

#include <algorithm>
#include <limits>

namespace kavelin {
namespace {

bool Listed(const std::vector<platform::ProcessEntry>& running, const ProcessStartEvent& start) noexcept {
  return std::any_of(running.begin(), running.end(), [&](const platform::ProcessEntry& process) {
    return process.Pid == start.Pid && (process.CreationTime == 0 || process.CreationTime == start.CreationTime);
  });
}

}  // namespace

void StartLedger::SwitchedOn(std::uint64_t now) noexcept {
  on_ = true;
  onSince_ = listedAt_ = now;
  entries_.clear();
}

void StartLedger::SwitchedOff() noexcept {
  on_ = false;
  entries_.clear();
}

StartLedger::Entry* StartLedger::Find(std::uint32_t pid, std::uint64_t creationTime) {
  return const_cast<Entry*>(std::as_const(*this).Find(pid, creationTime));
}

const StartLedger::Entry* StartLedger::Find(std::uint32_t pid, std::uint64_t creationTime) const {
  if (creationTime != 0) {
    if (const auto exact = entries_.find({pid, creationTime}); exact != entries_.end()) return &exact->second;
  }
  // Not known to one of the two accounts yet: the PID's latest process.
  auto latest = entries_.upper_bound({pid, std::numeric_limits<std::uint64_t>::max()});
  if (latest == entries_.begin() || std::prev(latest)->first.first != pid) return nullptr;
  --latest;
  if (creationTime != 0 && latest->first.second != 0) return nullptr;  // another process under the PID
  return &latest->second;
}

StartLedger::Entry& StartLedger::Of(const platform::ProcessEntry& process) {
  if (Entry* found = Find(process.Pid, process.CreationTime)) return *found;
  Entry& entry = entries_[{process.Pid, process.CreationTime}];
  entry.NotedAt = listedAt_;
  return entry;
}

void StartLedger::Examining(const platform::ProcessEntry& process) {
  if (on_) Of(process).Watch = Watched::Examining;
}

void StartLedger::Examined(const platform::ProcessEntry& process) {
  if (on_) Of(process).Watch = Watched::Examined;
}

void StartLedger::EndedUnexamined(const platform::ProcessEntry& process) {
  if (on_) Of(process).Watch = Watched::EndedUnexamined;
}

void StartLedger::Traced(std::vector<ProcessStartEvent>& starts) {
  if (!on_) return;
  for (ProcessStartEvent& start : starts) {
    // Started before protection went on: it was running then, and counts as seen.
    if (start.CreationTime < onSince_) continue;
    Entry& entry = Of({start.Pid, 0, start.CreationTime});
    if (entry.StartSeen || entry.Start) continue;  // told twice
    entry.CreatorPid = start.CreatorPid;
    entry.Start = std::move(start);
  }
}

std::vector<ProcessStartEvent> StartLedger::Settle(const std::vector<platform::ProcessEntry>& running,
                                                   std::uint64_t listedAt) {
  std::vector<ProcessStartEvent> unexamined;
  if (!on_) return unexamined;
  listedAt_ = listedAt;
  for (auto& [key, entry] : entries_) {
    if (!entry.Start) continue;
    bool ranUnexamined = false;
    switch (entry.Watch) {
      case Watched::Examining: continue;  // its examination decides
      case Watched::Examined: break;
      case Watched::EndedUnexamined: ranUnexamined = true; break;
      case Watched::No:
        // Listed now, yet not taken: it ran when protection went on.
        if (Listed(running, *entry.Start)) break;
        // Created after the listing began (or within its clock tick): the next round may list it.
        if (entry.Start->CreationTime >= listedAt) continue;
        ranUnexamined = true;
        break;
    }
    if (ranUnexamined) unexamined.push_back(std::move(*entry.Start));
    entry.Start.reset();
    entry.StartSeen = true;
    entry.Watch = Watched::Examined;
  }
  Prune(listedAt);
  return unexamined;
}

std::optional<std::uint32_t> StartLedger::CreatorOf(const platform::ProcessEntry& process) const {
  const Entry* entry = Find(process.Pid, process.CreationTime);
  if (entry == nullptr || !(entry->Start || entry->StartSeen)) return std::nullopt;
  return entry->CreatorPid;
}

void StartLedger::Prune(std::uint64_t now) {
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    const bool old = now > entry->second.NotedAt && now - entry->second.NotedAt > kKeepFor;
    // A process under examination (held at the prompt, say) is kept however long.
    const bool keep = entry->second.Watch == Watched::Examining || !old;
    entry = keep ? std::next(entry) : entries_.erase(entry);
  }
}

}  // namespace kavelin
