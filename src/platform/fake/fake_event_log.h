/*
 * Records what the event log was asked to do, for host tests. Each successful RegisterSource adds
 * "source|messageFile" to Registered, and each successful Report adds an Event. Any Failure other
 * than success makes both calls return it without recording anything.
 */
#pragma once
// An event log for host tests: what was reported and registered, and a
// status to fail with.

#include <string>
#include <vector>

#include "platform/event_log.h"

namespace kavelin::platform::fake {

class FakeEventLog final : public EventLog {
 public:
  struct Event {
    std::string Source;
    EventKind Kind;
    std::uint32_t Id;
    std::vector<std::string> Strings;
  };

  EventLogStatus RegisterSource(const std::string& source, const std::string& messageFile) noexcept override {
    if (Failure != kEventLogSuccess) return Failure;
    // The pipe joins source and message file into one string, so a test compares both at once.
    Registered.push_back(source + "|" + messageFile);
    return kEventLogSuccess;
  }
  EventLogStatus Report(const std::string& source, EventKind kind, std::uint32_t eventId,
                        const std::vector<std::string>& strings) noexcept override {
    // Failure is checked before anything is stored, so a set Failure leaves Events as it was.
    if (Failure != kEventLogSuccess) return Failure;
    try {
      Events.push_back({source, kind, eventId, strings});
    } catch (...) {
      return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
    return kEventLogSuccess;
  }

  std::vector<Event> Events;
  std::vector<std::string> Registered;
  EventLogStatus Failure = kEventLogSuccess;
};

}  // namespace kavelin::platform::fake
