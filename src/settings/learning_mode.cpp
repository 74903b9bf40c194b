/*
 * Reads, computes, shows and saves the end of learning mode, kept as local-time text under
 * LearnUntil in Set.ini.
 */
#include "settings/learning_mode.h"

#include "common/diagnostics.h"
#include "common/local_time_text.h"
#include "platform/this_thread.h"
#include "settings/settings.h"

namespace kavelin {

std::optional<platform::SystemTime> LearningUntil(const std::string& learnUntil,
                                                  const platform::SystemTime& now) noexcept {
  const std::optional<platform::SystemTime> until = ParseLocalTime(learnUntil);
  // Text that does not parse, or an end not later than now, gives off; an end equal to now is
  // already off.
  if (!until || !EarlierThan(now, *until)) return std::nullopt;
  return until;
}

std::string LearnUntilFor(const platform::SystemTime& now, std::int64_t seconds) {
  // E.g. seconds 3600 gives the local time one hour after now, in the form ParseLocalTime reads
  // back.
  return FormatLocalTime(LaterBy(now, seconds));
}

std::string LearningStateText(const platform::SystemTime& until) { return "学习模式: 至 " + FormatLocalTime(until); }

bool WriteLearnUntil(platform::ProfileFile& profile, const std::string& programDir, const std::string& learnUntil) {
  const std::string path = SettingsPath(programDir);
  // True as soon as the write succeeds; only a failed write is noted in diagnostics, with the
  // system's error.
  if (profile.WriteString("Set", kLearnUntilKey, learnUntil, path)) return true;
  // Learning mode is switched for this run all the same; the next start
  // goes by what Set.ini still says.
  diagnostics::Note({.Source = "settings",
                     .What = "writing the end of learning mode failed",
                     .Path = path,
                     .SystemError = platform::LastSystemError()});
  return false;
}

}  // namespace kavelin
