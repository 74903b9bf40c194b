#pragma once
// Decisions in the Windows Application event log, under the source "Kavelin":
// one event ID per log value, so a collector can count and filter decisions
// without reading messages. The message of each ID is in Kavelin.exe's
// message table (app/win32/kavelin_events.mc); its %1 ... %11 are the
// strings DecisionEventStrings gives, in this order:
//
//   %1 program  %2 command line  %3 parent  %4 MD5  %5 SHA-256
//   %6 parent's MD5  %7 user  %8 detail  %9 time  %10 company  %11 description
//
// A log value none of the table names (a newer Log.dat's) is reported under
// kUnknownDecisionEventId.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "log/log_record.h"
#include "platform/event_log.h"

namespace kavelin {

inline constexpr const char* kEventSource = "Kavelin";

struct DecisionEventDefinition {
  std::int32_t Mode;  // the log value
  std::uint32_t Id;
  platform::EventKind Kind;
  const char* Meaning;  // as the README lists it
};

// 13 is learning mode's: a program let run, and logged, instead of a prompt.
inline constexpr std::array<DecisionEventDefinition, 14> kDecisionEvents = {{
    {0, 1000, platform::EventKind::Information, "the user allowed it once"},
    {1, 1001, platform::EventKind::Warning, "the user blocked it: ended"},
    {2, 1002, platform::EventKind::Information, "the user trusted it from now on"},
    {3, 1003, platform::EventKind::Warning, "the user banned it: ended, and banned"},
    {4, 1004, platform::EventKind::Information, "let run: a trusted-program rule vouches for it"},
    {5, 1005, platform::EventKind::Information, "let run: a trusted-parent rule vouches for its parent"},
    {6, 1006, platform::EventKind::Warning, "could not be held: it ran"},
    {7, 1007, platform::EventKind::Warning, "the user blocked it, and it could not be ended: it runs"},
    {8, 1008, platform::EventKind::Warning, "the user banned it, and it could not be ended: it runs, banned"},
    {9, 1009, platform::EventKind::Warning, "banned: ended before its own code ran"},
    {10, 1010, platform::EventKind::Warning, "let run by another program while held: held again"},
    {11, 1011, platform::EventKind::Warning, "let run by another program again and again: ended"},
    {12, 1012, platform::EventKind::Warning, "ended before it could be held: it ran unexamined"},
    {13, 1013, platform::EventKind::Information, "learning mode let it run instead of asking"},
}};

inline constexpr std::uint32_t kUnknownDecisionEventId = 1999;

// The row for mode, when the table has one.
[[nodiscard]] std::optional<DecisionEventDefinition> DecisionEventOf(LogMode mode) noexcept;

// What the log record does not hold: the hashes of the program and of its
// parent, as far as the decision knew them, and the user.
struct DecisionEventFacts {
  std::string Md5;
  std::string Sha256;
  std::string ParentMd5;
  std::string User;  // DOMAIN\name of the account Kavelin runs as
};

// The insertion strings of the message, in the order of the header. An
// unknown fact is "-", so that no field reads as empty in a collector.
[[nodiscard]] std::vector<std::string> DecisionEventStrings(const LogRecord& record, const DecisionEventFacts& facts);

// Reports decisions to the event log. A report that fails changes nothing
// else: the first failure of a kind is noted in the diagnostics, later ones
// of the same error are not.
class DecisionEvents {
 public:
  DecisionEvents(platform::EventLog& log, std::string user) noexcept : log_(log), user_(std::move(user)) {}
  void Report(const LogRecord& record, DecisionEventFacts facts) noexcept;

 private:
  platform::EventLog& log_;
  std::string user_;
  // The window thread and the watch's may report at once.
  std::atomic<platform::EventLogStatus> lastError_{platform::kEventLogSuccess};
};

// Registers the source with Kavelin.exe as its message file, only when
// Kavelin runs elevated (the key lies under HKLM\SYSTEM); without, Windows
// still takes the events and shows them without their messages until an
// elevated start registers it. True when registered now.
bool RegisterDecisionEventSource(platform::EventLog& log, bool elevated, const std::string& exePath) noexcept;

}  // namespace kavelin
