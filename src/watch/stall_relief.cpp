#include "watch/stall_relief.h"

#include <algorithm>

namespace kavelin {

bool StallRelief::Check(std::uint64_t nowMs) noexcept {
  if (lettingGo_) {
    if (nowMs - letGoAt_ < kLetGoMs) return false;
    held_.HoldAgain();
    lettingGo_ = false;
  }
  const bool holding = held_.Count() > 0;
  if (!holding) {
    holding_ = false;
    return false;
  }
  if (!holding_) {
    // The window thread had nothing to answer until now: its silence so far says nothing.
    holding_ = true;
    lastBeat_.store(nowMs, std::memory_order_relaxed);
    lastRequest_ = nowMs;
    return true;
  }
  const std::uint64_t lastBeat = lastBeat_.load(std::memory_order_relaxed);
  if (nowMs - std::min(nowMs, lastBeat) >= kStallMs && nowMs - lastRelief_ >= kStallMs) {
    held_.LetGoBriefly();
    lettingGo_ = true;
    letGoAt_ = lastRelief_ = nowMs;
    ++reliefs_;
    return false;
  }
  if (nowMs - lastRequest_ >= kBeatRequestMs) {
    lastRequest_ = nowMs;
    return true;
  }
  return false;
}

std::uint64_t StallRelief::DueInMs(std::uint64_t nowMs) const noexcept {
  if (lettingGo_) return std::max<std::uint64_t>(1, kLetGoMs - std::min(kLetGoMs, nowMs - letGoAt_));
  if (!holding_) return 0;
  return std::max<std::uint64_t>(1, kBeatRequestMs - std::min(kBeatRequestMs, nowMs - lastRequest_));
}

}  // namespace kavelin
