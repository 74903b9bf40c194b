#include "watch/held_processes.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "platform/this_thread.h"

namespace kavelin {

std::uint32_t ImagePathHash(const std::string& path) noexcept {
  std::uint32_t hash = 2166136261u;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    hash = (hash ^ byte) * 16777619u;
  }
  return hash == 0 ? 1 : hash;
}

std::vector<HeldProcesses::Entry>::iterator HeldProcesses::Find(HoldId id) noexcept {
  return std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.Id == id; });
}

HoldId HeldProcesses::Record(ThreadHold hold, const HeldProcess& process) {
  entries_.reserve(entries_.size() + 1);  // the only step that can fail comes first
  const HoldId id = ++lastId_;
  entries_.push_back(Entry{id, process, std::move(hold), false, false, false, 0, 0, std::nullopt});
  WriteJournal();  // before anyone is asked about it
  return id;
}

HoldId HeldProcesses::Hold(std::unique_ptr<platform::ProcessHandle> handle, const HeldProcess& process) noexcept {
  if (!handle) return 0;
  const std::lock_guard lock(mutex_);
  try {
    entries_.reserve(entries_.size() + 1);
  } catch (...) {
    // Not suspended: nobody would release it. It runs unexamined, so say so.
    diagnostics::Note({.Source = "hold", .What = "no memory to record a hold", .Pid = process.Pid});
    return 0;
  }
  ThreadHold hold(std::move(handle));
  if (!hold.Take()) {
    // Not held as a whole: a part of it runs, so none of it is kept waiting
    // for a decision about a program that runs already.
    hold.Let();
    return 0;
  }
  return Record(std::move(hold), process);  // cannot fail now: room was made
}

HoldId HeldProcesses::Adopt(std::unique_ptr<platform::ProcessHandle> handle, const HeldProcess& process) noexcept {
  if (!handle) return 0;
  const std::lock_guard lock(mutex_);
  ThreadHold hold(std::move(handle));
  try {
    entries_.reserve(entries_.size() + 1);
  } catch (...) {
    // Cannot be kept: let it run rather than leave it stuck.
    diagnostics::Note({.Source = "hold", .What = "no memory to take over a hold", .Pid = process.Pid});
    if (hold.Adopt()) hold.Let();
    return 0;
  }
  if (!hold.Adopt()) return 0;
  return Record(std::move(hold), process);
}

void HeldProcesses::Release(HoldId id) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = Find(id);
  if (found == entries_.end()) return;
  found->Hold.Let();  // nothing left to remove while the stall relief lets it run
  entries_.erase(found);
  WriteJournal();
}

bool HeldProcesses::End(HoldId id, std::uint32_t exitCode) noexcept { return EndHeld(id, exitCode, true); }

bool HeldProcesses::EndWithoutWaiting(HoldId id, std::uint32_t exitCode) noexcept {
  return EndHeld(id, exitCode, false);
}

bool HeldProcesses::EndHeld(HoldId id, std::uint32_t exitCode, bool waitForEnd) noexcept {
  // Taken out of the list first: the system's wait for the end happens with
  // the lock free, so that no hold, check or relief waits behind it.
  std::optional<Entry> ending;
  {
    const std::lock_guard lock(mutex_);
    const auto found = Find(id);
    if (found == entries_.end()) return false;
    ending.emplace(std::move(*found));
    entries_.erase(found);
  }
  platform::ProcessHandle& process = ending->Hold.Process();
  const bool ended = waitForEnd ? process.Terminate(exitCode) : process.RequestEnd(exitCode);
  const std::uint32_t error = ended ? 0 : platform::LastSystemError();
  const std::lock_guard lock(mutex_);
  if (ended) {
    WriteJournal();
    return true;
  }
  diagnostics::Note(
      {.Source = "hold", .What = "ending a held process failed", .Pid = ending->Process.Pid, .SystemError = error});
  PutBack(std::move(*ending));
  return false;
}

std::vector<bool> HeldProcesses::EndManyWithoutWaiting(const std::vector<HoldId>& ids,
                                                       std::uint32_t exitCode) noexcept {
  std::vector<bool> ended;
  std::vector<std::optional<Entry>> ending;
  try {
    ended.assign(ids.size(), false);
    ending.resize(ids.size());
  } catch (...) {
    // No room to take them together: one by one.
    std::vector<bool> each;
    for (const HoldId id : ids) {
      const bool done = EndWithoutWaiting(id, exitCode);
      try {
        each.push_back(done);
      } catch (...) {
        return each;
      }
    }
    return each;
  }
  {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const auto found = Find(ids[i]);
      if (found == entries_.end()) continue;
      ending[i].emplace(std::move(*found));
      entries_.erase(found);
    }
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (!ending[i]) continue;
    ended[i] = ending[i]->Hold.Process().RequestEnd(exitCode);
    if (!ended[i]) {
      diagnostics::Note({.Source = "hold",
                         .What = "ending a held process failed",
                         .Pid = ending[i]->Process.Pid,
                         .SystemError = platform::LastSystemError()});
    }
  }
  const std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ending[i] && !ended[i]) PutBack(std::move(*ending[i]));
  }
  WriteJournal();
  return ended;
}

void HeldProcesses::PutBack(Entry entry) noexcept {
  // The stall relief may have held the others again while this one was out
  // of the list: it is held again here, or it would run until the next stall.
  if (entry.LetGo) {
    if (!entry.Hold.Take() && !entry.Hold.Process().Ended()) {
      diagnostics::Note({.Source = "relief", .What = "holding a process again failed", .Pid = entry.Process.Pid});
    }
    entry.LetGo = false;
  }
  try {
    entries_.push_back(std::move(entry));
  } catch (...) {
    // It cannot be kept without a record: let it run rather than leave it stuck.
    diagnostics::Note({.Source = "hold", .What = "no memory to keep holding a process", .Pid = entry.Process.Pid});
    entry.Hold.Let();
    WriteJournal();
  }
}

void HeldProcesses::Forget(HoldId id) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = Find(id);
  if (found == entries_.end()) return;
  entries_.erase(found);
  WriteJournal();
}

void HeldProcesses::LearnCreationTime(HoldId id, std::uint64_t creationTime) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = Find(id);
  if (found == entries_.end() || found->Process.CreationTime != 0 || creationTime == 0) return;
  found->Process.CreationTime = creationTime;
  WriteJournal();
}

void HeldProcesses::ReleaseAll() noexcept {
  const std::lock_guard lock(mutex_);
  if (entries_.empty()) return;
  for (Entry& entry : entries_) entry.Hold.Let();
  entries_.clear();
  WriteJournal();
}

void HeldProcesses::WriteJournal() noexcept {
  if (!journal_) return;
  try {
    std::vector<HeldProcess> held;
    held.reserve(entries_.size());
    for (const Entry& entry : entries_) held.push_back(entry.Process);
    journal_(std::move(held));
  } catch (...) {
    // The journal stays as it was until the next change; the holds stand.
    diagnostics::Note({.Source = "journal", .What = "no memory to hand over what is held"});
  }
}

void HeldProcesses::LetGoBriefly() noexcept {
  const std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (entry.LetGo) continue;
    entry.Hold.Let();
    entry.LetGo = true;
  }
}

std::size_t HeldProcesses::LetGoBriefly(std::span<const std::uint32_t> pids) noexcept {
  const std::lock_guard lock(mutex_);
  std::size_t letGo = 0;
  for (Entry& entry : entries_) {
    const bool named = std::find(pids.begin(), pids.end(), entry.Process.Pid) != pids.end();
    if (entry.LetGo || !named) continue;
    entry.Hold.Let();
    entry.LetGo = true;
    ++letGo;
  }
  return letGo;
}

void HeldProcesses::HoldAgain() noexcept {
  const std::lock_guard lock(mutex_);
  for (Entry& entry : entries_) {
    if (!entry.LetGo) continue;
    // Threads it started meanwhile are held too; what it ran while let go is no news.
    if (!entry.Hold.Take() && !entry.Hold.Process().Ended()) {
      diagnostics::Note({.Source = "relief", .What = "holding a process again failed", .Pid = entry.Process.Pid});
    }
    entry.LetGo = false;
  }
}

namespace {

// Ended processes kept for telling.
constexpr std::size_t kEndedKept = 64;

}  // namespace

bool HeldProcesses::ResumedTooOften(Entry& entry, ThreadHold::Finding finding) noexcept {
  using enum ThreadHold::Finding;
  if (finding == Quiet) return false;
  ++entry.LoweredChecks;
  if (finding == Ran) ++entry.RunningChecks;
  return finding == OutOfReach || entry.RunningChecks >= 2 || entry.LoweredChecks >= kLoweredChecks;
}

bool HeldProcesses::KeepHeld() noexcept {
  bool news = false;
  // Processes to end for being let run: ended with the lock free (the
  // system's wait for the end can take a while), each announced as ending
  // meanwhile so that the window thread's facts for it still find it.
  std::vector<Entry> resumed;
  std::vector<std::pair<bool, std::uint32_t>> results;  // for each: ended, else the system's error
  {
    const std::lock_guard lock(mutex_);
    try {
      resumed.reserve(entries_.size());
      results.reserve(entries_.size());
      ended_.reserve(ended_.size() + entries_.size());
    } catch (...) {
      diagnostics::Note({.Source = "relief", .What = "no memory to check the held processes"});
      return false;
    }
    for (auto entry = entries_.begin(); entry != entries_.end();) {
      if (entry->LetGo) {
        ++entry;
        continue;
      }
      const ThreadHold::Finding finding = entry->Hold.Keep();
      if (ResumedTooOften(*entry, finding)) {
        ended_.push_back({entry->Id, std::move(entry->Facts), true});  // room was made
        resumed.push_back(std::move(*entry));                          // room was made
        entry = entries_.erase(entry);
        continue;
      }
      if (finding == ThreadHold::Finding::Ran && !entry->FoundRunning) {
        entry->FoundRunning = true;
        news = true;
      }
      ++entry;
    }
  }
  if (resumed.empty()) return news;

  for (Entry& entry : resumed) {
    const bool ended = entry.Hold.Process().Terminate(0);
    results.emplace_back(ended, ended ? 0 : platform::LastSystemError());  // room was made
  }
  const std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < resumed.size(); ++i) {
    Entry& entry = resumed[i];
    const bool ended = results[i].first;
    const auto told = std::find_if(ended_.begin(), ended_.end(), [&](const EndedHold& e) { return e.Id == entry.Id; });
    if (ended) {
      if (told != ended_.end()) told->Ending = false;
      news = true;
      continue;
    }
    diagnostics::Note({.Source = "hold",
                       .What = "ending a process that keeps being let run failed",
                       .Pid = entry.Process.Pid,
                       .SystemError = results[i].second});
    if (told != ended_.end()) {
      entry.Facts = std::move(told->Facts);  // as described meanwhile
      ended_.erase(told);
    }
    PutBack(std::move(entry));
  }
  // Only the most recent are kept for telling: one never described (its
  // decision was never handed on) gives way to newer ones.
  while (ended_.size() > kEndedKept) {
    const auto oldest = std::find_if(ended_.begin(), ended_.end(), [](const EndedHold& e) { return !e.Ending; });
    if (oldest == ended_.end()) break;
    ended_.erase(oldest);
  }
  WriteJournal();
  return news;
}

void HeldProcesses::Describe(HoldId id, const PendingProcess& process) noexcept {
  const std::lock_guard lock(mutex_);
  const auto found = Find(id);
  const auto ended = std::find_if(ended_.begin(), ended_.end(), [id](const EndedHold& e) { return e.Id == id; });
  if (found == entries_.end() && ended == ended_.end()) return;
  try {
    if (found != entries_.end()) {
      found->Facts = process;
    } else {
      ended->Facts = process;
    }
  } catch (...) {
    // Without facts it is held all the same; only the telling is lost.
    diagnostics::Note({.Source = "hold", .What = "no memory to describe a held process", .Pid = process.Pid});
  }
}

std::vector<PendingProcess> HeldProcesses::TakeEndedForResuming() {
  const std::lock_guard lock(mutex_);
  std::vector<PendingProcess> told;
  const auto due = [](const EndedHold& ended) { return ended.Facts.has_value() && !ended.Ending; };
  for (const EndedHold& ended : ended_) {
    if (due(ended)) told.push_back(*ended.Facts);
  }
  // Forgotten only once all of them are in hand.
  std::erase_if(ended_, due);
  return told;
}

std::vector<PendingProcess> HeldProcesses::TakeFoundRunning() {
  const std::lock_guard lock(mutex_);
  const auto due = [](const Entry& entry) { return entry.FoundRunning && !entry.Told && entry.Facts; };
  std::vector<PendingProcess> found;
  for (const Entry& entry : entries_) {
    if (due(entry)) found.push_back(*entry.Facts);
  }
  // Told only once all of them are in hand.
  for (Entry& entry : entries_) entry.Told = entry.Told || due(entry);
  return found;
}

bool HeldProcesses::IsHeld(HoldId id) const noexcept {
  const std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.Id == id; });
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
