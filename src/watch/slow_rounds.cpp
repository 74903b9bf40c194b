/*
 * Rounds longer than kSlowMs raise the atomic longest_ for TakeUntold, and diagnostics lines are
 * limited to one per kNoteEveryMs, counting slow rounds in between.
 */
#include "watch/slow_rounds.h"

#include <algorithm>
#include <string>

#include "common/diagnostics.h"

namespace kavelin {

void SlowRounds::Took(std::uint64_t startMs, std::uint64_t endMs) noexcept {
  // An end before the start counts as 0 ms instead of wrapping.
  const std::uint64_t took = endMs - std::min(startMs, endMs);
  if (took <= kSlowMs) return;
  std::uint64_t longest = longest_.load();
  // A failed exchange reloads longest, so the loop ends once longest_ is at least took.
  while (took > longest && !longest_.compare_exchange_weak(longest, took)) {
  }
  ++sinceNote_;
  if (noted_ && endMs - lastNoteMs_ < kNoteEveryMs) return;
  try {
    std::string line = std::string(what_) + " took " + std::to_string(took) + " ms";
    if (noted_) line += " (" + std::to_string(sinceNote_) + " slow since the last line)";
    diagnostics::Note({.Source = source_, .What = line});
  } catch (...) {
    diagnostics::Note({.Source = source_, .What = "a round took longer than a second"});
  }
  noted_ = true;
  lastNoteMs_ = endMs;
  sinceNote_ = 0;
}

std::uint64_t SlowRounds::TakeUntold() noexcept {
  const std::uint64_t longest = longest_.load();
  // A call before any slow round leaves told_ unset, so a later one can still report.
  if (longest == 0 || told_.exchange(true)) return 0;
  return longest;
}

}  // namespace kavelin
