#include "app/decision_intake.h"

namespace kavelin {
namespace {

LogMode AutomaticMode(WatchDecision::Kind kind) noexcept {
  switch (kind) {
    case WatchDecision::Kind::ProgramTrusted: return LogMode::AutoProgramRule;
    case WatchDecision::Kind::ParentTrusted: return LogMode::AutoParentRule;
    case WatchDecision::Kind::Banned: return LogMode::AutoBan;
    default: return LogMode::AutoNotHeld;
  }
}

}  // namespace

bool DecisionIntake::Take(const WatchDecision& decision) noexcept {
  if (decision.What != WatchDecision::Kind::Held) {
    try {
      Announce(decision.Process, decision.Time, AutomaticMode(decision.What));
    } catch (...) {
      // The process runs; only its record or announcement is lost.
    }
    return true;
  }
  try {
    queue_.Enqueue(decision.Process);
  } catch (...) {
    return false;
  }
  ui_.PresentQueue();
  return true;
}

void DecisionIntake::FoundRunning(const PendingProcess& process) noexcept {
  try {
    Announce(process, clock_.LocalTime(), LogMode::AutoFoundRunning);
  } catch (...) {
    // It is held again; only its record or announcement is lost.
  }
}

void DecisionIntake::Announce(const PendingProcess& process, const platform::SystemTime& time, LogMode mode) {
  recorder_.Record(RecordedFacts(process), time, mode);
}

}  // namespace kavelin
