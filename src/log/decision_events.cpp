/*
 * Turns a logged decision into a Windows event. DecisionEventOf finds the record's mode in
 * kDecisionEvents, DecisionEventStrings builds the eleven insertion strings, and
 * DecisionEvents::Report sends them through the platform event log. Report keeps the last status
 * in an atomic so that a repeat of the same failure is noted only once.
 * RegisterDecisionEventSource tries to register the source only when Kavelin runs elevated.
 */
#include "log/decision_events.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "log/log_text.h"

namespace kavelin {
namespace {

// Used for every text string; the detail number and the time are formatted instead and never
// become a dash.
std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

}  // namespace

std::optional<DecisionEventDefinition> DecisionEventOf(LogMode mode) noexcept {
  // A linear search over the 14 rows. Mode is compared as an int32, so a value outside the named
  // enumerators, as from a damaged file, finds no row.
  const auto found = std::find_if(kDecisionEvents.begin(), kDecisionEvents.end(),
                                  [mode](const auto& row) { return row.Mode == static_cast<std::int32_t>(mode); });
  if (found == kDecisionEvents.end()) return std::nullopt;
  return *found;
}

std::vector<std::string> DecisionEventStrings(const LogRecord& record, const DecisionEventFacts& facts) {
  return {OrDash(record.ImagePath.Read()),
          OrDash(record.CommandLine.Read()),
          OrDash(record.ParentPath.Read()),
          OrDash(facts.Md5),
          OrDash(facts.Sha256),
          OrDash(facts.ParentMd5),
          OrDash(facts.User),
          std::to_string(record.Detail),
          FormatLogTime(record.Time),
          OrDash(record.CompanyName.Read()),
          OrDash(record.FileDescription.Read())};
}

void DecisionEvents::Report(const LogRecord& record, DecisionEventFacts facts) noexcept {
  try {
    // A decision that names no user is reported under the account given at construction.
    if (facts.User.empty()) facts.User = user_;
    // A mode with no row is still reported, as a Warning under kUnknownDecisionEventId (1999), so
    // no decision goes unreported.
    const auto definition = DecisionEventOf(record.Mode);
    const platform::EventLogStatus status =
        log_.Report(kEventSource, definition ? definition->Kind : platform::EventKind::Warning,
                    definition ? definition->Id : kUnknownDecisionEventId, DecisionEventStrings(record, facts));
    // exchange stores the new status and returns the old one, so a note is made only when this
    // failure differs from the last. For example, two identical errors in a row give one note, but
    // a different error in between gives another.
    if (status != platform::kEventLogSuccess && lastError_.exchange(status) != status) {
      diagnostics::Note({.Source = "event log",
                         .What = "could not report a decision to the event log",
                         .SystemError = static_cast<std::uint32_t>(status)});
    }
    // A success resets the remembered status, so the same failure after a good report is noted
    // again.
    if (status == platform::kEventLogSuccess) lastError_.store(status);
  } catch (...) {
    diagnostics::Note({.Source = "event log", .What = "no memory to report a decision to the event log"});
  }
}

bool RegisterDecisionEventSource(platform::EventLog& log, bool elevated, const std::string& exePath) noexcept {
  // Not elevated: nothing is tried and nothing is noted.
  if (!elevated) return false;
  const platform::EventLogStatus status = log.RegisterSource(kEventSource, exePath);
  if (status == platform::kEventLogSuccess) return true;
  diagnostics::Note({.Source = "event log",
                     .What = "could not register the event source",
                     .Path = exePath,
                     .SystemError = static_cast<std::uint32_t>(status)});
  return false;
}

}  // namespace kavelin
