#pragma once
// The settings of Set.ini, section "Set", beside the executable. Read once at
// start-up (which also writes the first-run mark) and written back once, at
// the confirmed exit; during a run they live only in memory.

#include <cstdint>
#include <string>

#include "platform/profile_file.h"

namespace kavelin {

struct Settings {
  bool Protect = true;
  bool Logger = true;
  std::int32_t LoggerType = 0;  // 0 all decisions, 1 manual only, 2 automatic only
  bool ShowMessage = true;
  std::int32_t MessageType = 0;  // as LoggerType
  bool Sound = false;
  bool Minimize = false;
  bool AutoStartup = false;
  std::int32_t MonLocate = 0;  // 0 bottom right, 1 right edge, 2 centre of the screen
  bool LargeShow = false;
  bool Install = false;  // false on the first run: the first-run balloon shows
  // Learning mode runs until this local time, "YYYY-MM-DD HH:MM:SS"; empty,
  // unreadable or past: off. Written the moment it changes (learning_mode.h).
  std::string LearnUntil;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// programDir followed by "\Set.ini".
[[nodiscard]] std::string SettingsPath(const std::string& programDir);

// Every setting from the file, its default where the file has none. The first
// run (Install missing or 0) writes Install=1 at once; the returned Install
// stays false for this run.
[[nodiscard]] Settings LoadSettings(platform::ProfileFile& profile, const std::string& programDir);

// Writes every setting but Install. True when every write succeeded; the exit
// that calls it has nobody left to tell, so a failure changes nothing else.
bool SaveSettings(platform::ProfileFile& profile, const std::string& programDir, const Settings& settings);

}  // namespace kavelin
