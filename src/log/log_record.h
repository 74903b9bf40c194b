#pragma once
// One decision of Log.dat and its on-disk form: 932 bytes, packed, no header.

#include <array>
#include <cstddef>
#include <span>
#include <cstdint>

#include "common/fixed_text.h"
#include "platform/clock.h"

namespace kavelin {

enum class LogMode : std::int32_t {
  UserAllow = 0,
  UserBlock = 1,
  UserTrust = 2,
  UserBan = 3,
  AutoProgramRule = 4,
  AutoParentRule = 5,
  // No rule vouched for it, and the system would not let Kavelin hold it (or
  // name its program in time): it ran. An automatic decision.
  AutoNotHeld = 6,
  // The user chose to block (or ban) it, and it could not be ended: it runs.
  // A ban's rule and marker are made all the same.
  UserBlockFailed = 7,
  UserBanFailed = 8,
  // Its program is banned: ended before its own code ran, never presented.
  AutoBan = 9,
  // Held, and found running: something else resumed it while its prompt was
  // due. Kavelin stopped it again; the prompt still decides. Automatic.
  AutoFoundRunning = 10,
  // Held, and let run again and again by something else (or given a thread
  // Kavelin cannot open): Kavelin ended it without waiting for the user. Automatic.
  AutoEndedResumed = 11,
  // The trace of process starts told of it, and it had ended before the watch
  // could hold it: it ran unexamined. Detail: the PID of the process that
  // made it when that is not the parent it names, else 0. Automatic.
  AutoUnexamined = 12,
  // Learning mode was on: it would have been asked about, ran without a
  // prompt, and was remembered for the review. Automatic.
  AutoLearned = 13,
};

struct LogRecord {
  FixedText<260> ImagePath;
  FixedText<260> CommandLine;
  FixedText<260> ParentPath;
  platform::SystemTime Time;
  FixedText<64> CompanyName;
  FixedText<64> FileDescription;
  // An int32 on disk like LogMode itself: a damaged file's value outside the
  // named ones is kept as it stands.
  LogMode Mode = LogMode::UserAllow;
  std::int32_t Detail = 0;
};

inline constexpr std::size_t kLogRecordSize = 932;
static_assert(sizeof(LogRecord) == kLogRecordSize);
static_assert(offsetof(LogRecord, CommandLine) == 260);
static_assert(offsetof(LogRecord, ParentPath) == 520);
static_assert(offsetof(LogRecord, Time) == 780);
static_assert(offsetof(LogRecord, CompanyName) == 796);
static_assert(offsetof(LogRecord, FileDescription) == 860);
static_assert(offsetof(LogRecord, Mode) == 924);
static_assert(offsetof(LogRecord, Detail) == 928);

using LogRecordBytes = std::array<std::byte, kLogRecordSize>;
// Numbers are little-endian on disk, whatever the machine.
[[nodiscard]] LogRecordBytes EncodeLogRecord(const LogRecord& record) noexcept;
[[nodiscard]] LogRecord DecodeLogRecord(std::span<const std::byte, kLogRecordSize> bytes) noexcept;

// Modes 0 to 3, 7 and 8 are the user's choices in the prompt; the others were
// taken without asking.
[[nodiscard]] bool IsManualDecision(LogMode mode) noexcept;

// The values of LoggerType and MessageType.
inline constexpr std::int32_t kFilterAll = 0;
inline constexpr std::int32_t kFilterManualOnly = 1;
inline constexpr std::int32_t kFilterAutomaticOnly = 2;

// Which decisions pass: 0 all, 1 manual ones only, 2 automatic ones only; nothing while enabled is false. The log
// (Logger, LoggerType) and the pop-up (ShowMessage, MessageType) both filter with it, before they write or show.
[[nodiscard]] bool DecisionPassesFilter(bool enabled, std::int32_t filterType, LogMode mode) noexcept;

}  // namespace kavelin
