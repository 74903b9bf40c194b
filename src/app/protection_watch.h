#pragma once
// What switching protection does to the process watch: the main window's
// switch, carried out by the watch relay (WatchRelay) before it returns.

namespace kavelin::app {

class ProtectionWatch {
 public:
  virtual ~ProtectionWatch() = default;
  // Every process running now counts as seen.
  virtual void SwitchOn() noexcept = 0;
  // The seen list is emptied; the pending queue and an open prompt stay.
  virtual void SwitchOff() noexcept = 0;
};

}  // namespace kavelin::app
