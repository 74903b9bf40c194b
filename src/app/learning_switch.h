#pragma once
// Learning mode over a run: switched on from the tray menu for a while, off
// by the menu or when its time is up, and found on again at the next start
// from Set.ini. The watch is told at once; when learning mode ends the
// review of what it remembered is due. Window thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/profile_file.h"
#include "settings/settings.h"

namespace kavelin::app {

class LearningSwitch {
 public:
  // tellWatch(on) switches the watch's learning; settings.LearnUntil is the
  // value read at start-up, kept up to date here.
  LearningSwitch(Settings& settings, platform::ProfileFile& profile, std::string programDir, platform::Clock& clock,
                 std::function<void(bool on)> tellWatch);

  // The menu's "1 小时", "1 天", "7 天": on for that long from now (also
  // when on already: from now).
  void Start(std::int64_t seconds);
  // "结束学习模式". True when it was on: the review is due.
  bool End();
  // At start-up and every few seconds: the watch follows the time kept.
  // True when learning mode has just run out: the review is due.
  bool Check();

  [[nodiscard]] bool On() const noexcept { return until_.has_value(); }
  // What the main window and the tray tip say; empty when off.
  [[nodiscard]] std::string StateText() const;

 private:
  void Apply(std::optional<platform::SystemTime> until);

  Settings& settings_;
  platform::ProfileFile& profile_;
  std::string programDir_;
  platform::Clock& clock_;
  std::function<void(bool)> tellWatch_;
  std::optional<platform::SystemTime> until_;
  bool told_ = false;  // what the watch was last told
};

}  // namespace kavelin::app
