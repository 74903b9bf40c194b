#pragma once
// Kavelin's own slowness, as whoever looks into it, and the user, should
// hear of it. A round of the watch, or a check of the held programs, takes a
// few milliseconds; one that takes longer than kSlowMs means that meanwhile
// new programs were not held (or held ones not kept held) as promptly as
// Kavelin means to. The first slow round is written to the diagnostics with
// how long it took, and after that at most one line per kNoteEveryMs, with
// how many there were since; the user is told once per run (TakeUntold).
//
// Threads: Took is called by the one thread whose rounds these are; TakeUntold
// by the window thread.

#include <atomic>
#include <cstdint>
#include <string_view>

namespace kavelin {

class SlowRounds {
 public:
  static constexpr std::uint64_t kSlowMs = 1000;
  static constexpr std::uint64_t kNoteEveryMs = 60'000;

  // what: the round, as the diagnostics line names it ("a watch round").
  explicit SlowRounds(std::string_view source, std::string_view what) noexcept : source_(source), what_(what) {}

  // A round ran from startMs to endMs (a steady clock).
  void Took(std::uint64_t startMs, std::uint64_t endMs) noexcept;
  // The longest slow round so far, the first time one is asked for; 0 when
  // there was none yet, or it has been taken already.
  [[nodiscard]] std::uint64_t TakeUntold() noexcept;

 private:
  std::string_view source_;
  std::string_view what_;
  std::uint64_t lastNoteMs_ = 0;
  std::uint64_t sinceNote_ = 0;  // slow rounds not written since the last line
  bool noted_ = false;
  std::atomic<std::uint64_t> longest_{0};
  std::atomic<bool> told_{false};
};

}  // namespace kavelin
