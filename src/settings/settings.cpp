/*
 * Reads and writes the [Set] section of Set.ini, the file beside the program, through a
 * ProfileFile. SettingsReader supplies each setting's default; SettingsWriter writes each key and
 * remembers whether all of them were written. Loading also marks the first run with Install.
 */
#include "settings/settings.h"

#include "common/diagnostics.h"
#include "common/text.h"
#include "platform/this_thread.h"
#include "settings/learning_mode.h"

namespace kavelin {
namespace {

constexpr const char* kSection = "Set";

class SettingsReader {
 public:
  SettingsReader(platform::ProfileFile& profile, std::string path) : profile_(profile), path_(std::move(path)) {}
  std::int32_t Int(const char* key, std::int32_t defaultValue) {
    return profile_.ReadInt(kSection, key, defaultValue, path_);
  }
  // A missing key reads as the default's 1 or 0, then goes through BoolFromInt like a written
  // value.
  bool Bool(const char* key, bool defaultValue) { return BoolFromInt(Int(key, defaultValue ? 1 : 0)); }
  bool Text(const char* key, std::string& value) { return profile_.ReadString(kSection, key, value, path_); }

 private:
  platform::ProfileFile& profile_;
  std::string path_;
};

class SettingsWriter {
 public:
  SettingsWriter(platform::ProfileFile& profile, std::string path) : profile_(profile), path_(std::move(path)) {}
  void Int(const char* key, std::int32_t value) { Write(key, std::to_string(value)); }
  void Bool(const char* key, bool value) { Write(key, BoolText(value)); }
  void Text(const char* key, const std::string& value) { Write(key, value); }
  [[nodiscard]] bool AllWritten() const noexcept { return allWritten_; }

 private:
  // The first value that cannot be written is noted; the rest fail alike.
  void Write(const char* key, const std::string& text) {
    if (profile_.WriteString(kSection, key, text, path_)) return;
    // allWritten_ is still true only at the first failure, so one run of writes is noted once
    // however many keys fail.
    if (allWritten_) {
      diagnostics::Note({.Source = "settings",
                         .What = "writing the settings failed",
                         .Path = path_,
                         .SystemError = platform::LastSystemError()});
    }
    allWritten_ = false;
  }
  platform::ProfileFile& profile_;
  std::string path_;
  bool allWritten_ = true;
};

}  // namespace

std::string SettingsPath(const std::string& programDir) {
  // A program in the root of a drive has a directory that already ends in "\".
  if (!programDir.empty() && programDir.back() == '\\') return programDir + "Set.ini";
  return programDir + "\\Set.ini";
}

Settings LoadSettings(platform::ProfileFile& profile, const std::string& programDir) {
  SettingsReader read(profile, SettingsPath(programDir));
  Settings s;
  // Protection, logging and messages default to on, everything else to off or 0.
  s.Protect = read.Bool("Protect", true);
  s.Logger = read.Bool("Logger", true);
  s.LoggerType = read.Int("LoggerType", 0);
  s.ShowMessage = read.Bool("ShowMessage", true);
  s.MessageType = read.Int("MessageType", 0);
  s.Sound = read.Bool("Sound", false);
  s.Minimize = read.Bool("Minimize", false);
  s.AutoStartup = read.Bool("AutoStartup", false);
  s.MonLocate = read.Int("MonLocate", 0);
  s.LargeShow = read.Bool("LargeShow", false);
  s.Install = read.Bool("Install", false);
  // A failed read gives empty text, which means learning mode is off.
  if (!read.Text(kLearnUntilKey, s.LearnUntil)) s.LearnUntil.clear();
  // Install false means no mark was read, so this start is the first one.
  if (!s.Install) {
    // The mark is on disk from now on; this run still counts as the first.
    SettingsWriter write(profile, SettingsPath(programDir));
    // The write's result is not checked; a failure is only noted, and the next start counts as the
    // first again.
    write.Bool("Install", true);
  }
  return s;
}

bool SaveSettings(platform::ProfileFile& profile, const std::string& programDir, const Settings& s) {
  SettingsWriter write(profile, SettingsPath(programDir));
  write.Bool("Protect", s.Protect);
  write.Bool("Logger", s.Logger);
  write.Int("LoggerType", s.LoggerType);
  write.Bool("ShowMessage", s.ShowMessage);
  write.Int("MessageType", s.MessageType);
  write.Bool("Sound", s.Sound);
  write.Bool("Minimize", s.Minimize);
  write.Bool("AutoStartup", s.AutoStartup);
  write.Int("MonLocate", s.MonLocate);
  write.Bool("LargeShow", s.LargeShow);
  // Only while there is one: a Set.ini of a Kavelin never in learning mode keeps its lines.
  if (!s.LearnUntil.empty()) write.Text(kLearnUntilKey, s.LearnUntil);
  // False when any key failed; every key is still tried, so the others are written.
  return write.AllWritten();
}

}  // namespace kavelin
