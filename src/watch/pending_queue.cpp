/*
 * Hands out rising indices to queued processes, with first_ the index of the front entry and
 * pendingLast_ the last index given. Erase leaves pendingLast_ alone, so indices keep rising after
 * it, and the next Enqueue resets first_.
 */
#include "watch/pending_queue.h"

namespace kavelin {

std::int32_t PendingQueue::Enqueue(PendingProcess process) {
  const std::int32_t index = pendingLast_ + 1;
  if (entries_.empty()) first_ = index;
  entries_.push_back(std::move(process));
  pendingLast_ = index;
  return index;
}

void PendingQueue::Erase() noexcept { entries_.clear(); }

void PendingQueue::DropBefore(std::int32_t index) noexcept {
  while (!entries_.empty() && first_ < index) {
    entries_.pop_front();
    ++first_;
  }
}

// With first_ at 5 and three entries, the highest index is 7.
std::int32_t PendingQueue::HighestIndex() const noexcept {
  return entries_.empty() ? -1 : first_ + static_cast<std::int32_t>(entries_.size()) - 1;
}

const PendingProcess& PendingQueue::Entry(std::int32_t index) const noexcept {
  static const PendingProcess kEmpty;
  // An index outside the queue gets one shared default entry.
  if (index < first_ || index > HighestIndex()) return kEmpty;
  return entries_[static_cast<std::size_t>(index - first_)];
}

}  // namespace kavelin
