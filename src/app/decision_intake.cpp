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
  ui_.ShowMonitor();
  return true;
}

void DecisionIntake::FoundRunning(const PendingProcess& process) noexcept {
  try {
    Announce(process, clock_.LocalTime(), LogMode::AutoFoundRunning);
  } catch (...) {
    // It is held again; only its record or announcement is lost.
  }
}

void DecisionIntake::Announce(const PendingProcess& process, const platform::SystemTime& time, LogMode logMode) {
  const auto mode = static_cast<std::int32_t>(logMode);
  if (DecisionPassesFilter(settings_.Logger, settings_.LoggerType, mode)) {
    logBuffer_.ImagePath.Assign(process.ImagePath);
    logBuffer_.CommandLine.Assign(process.CommandLine);
    logBuffer_.ParentPath.Assign(process.ParentPath);
    logBuffer_.Time = time;
    logBuffer_.CompanyName.Assign(process.CompanyName);
    logBuffer_.FileDescription.Assign(process.FileDescription);
    logBuffer_.Mode = mode;
    logBuffer_.Detail = 0;
    log_.WriteLog(logBuffer_);
  }
  if (DecisionPassesFilter(settings_.ShowMessage, settings_.MessageType, mode)) {
    // The pop-up shows only these fields; the others keep what they held.
    logBuffer_.Time = time;
    logBuffer_.ImagePath.Assign(process.ImagePath);
    logBuffer_.CommandLine.Assign(process.CommandLine);
    logBuffer_.ParentPath.Assign(process.ParentPath);
    logBuffer_.Mode = mode;
    ui_.ShowInfo(logBuffer_);
  }
}

}  // namespace kavelin
