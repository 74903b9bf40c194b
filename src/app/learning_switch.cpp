/*
 * Keeps learning mode's end time both in Settings and in Set.ini, and reduces it to an optional
 * deadline. Apply is the only place until_ changes, and it calls tellWatch only when On differs
 * from what was last told, so repeated Checks stay quiet.
 */
#include "app/learning_switch.h"

#include "settings/learning_mode.h"

namespace kavelin::app {

LearningSwitch::LearningSwitch(Settings& settings, platform::ProfileFile& profile, std::string programDir,
                               platform::Clock& clock, std::function<void(bool on)> tellWatch)
    : settings_(settings),
      profile_(profile),
      programDir_(std::move(programDir)),
      clock_(clock),
      tellWatch_(std::move(tellWatch)) {}

void LearningSwitch::Start(std::int64_t seconds) {
  // The stored text is read back through LearningUntil, the same path Check takes, so Start and
  // later Checks agree on the deadline.
  settings_.LearnUntil = LearnUntilFor(clock_.LocalTime(), seconds);
  (void)WriteLearnUntil(profile_, programDir_, settings_.LearnUntil);  // a failure is written down there
  Apply(LearningUntil(settings_.LearnUntil, clock_.LocalTime()));
}

bool LearningSwitch::End() {
  const bool wasOn = On();
  // Written empty rather than left: a time still ahead would start it again at the next start.
  settings_.LearnUntil.clear();
  (void)WriteLearnUntil(profile_, programDir_, settings_.LearnUntil);
  Apply(std::nullopt);
  return wasOn;
}

bool LearningSwitch::Check() {
  const bool wasOn = On();
  Apply(LearningUntil(settings_.LearnUntil, clock_.LocalTime()));
  // True only on the on-to-off edge. A Check while still on, or while already off, returns false.
  return wasOn && !On();
}

std::string LearningSwitch::StateText() const { return until_ ? LearningStateText(*until_) : std::string(); }

void LearningSwitch::Apply(std::optional<platform::SystemTime> until) {
  until_ = until;
  // told_ starts false, so a first Check that finds learning off tells the watch nothing.
  if (On() != told_ && tellWatch_) tellWatch_(On());
  told_ = On();
}

}  // namespace kavelin::app
