#pragma once
// The named mutex that keeps a second copy of Kavelin from running.

#include <string>

namespace kavelin::platform {

class InstanceMutex {
 public:
  virtual ~InstanceMutex() = default;
  // Creates the named mutex owned by this process (no security attributes,
  // no namespace prefix). alreadyExists is set when another holder had the
  // name already; it is untouched on failure.
  [[nodiscard]] virtual bool Create(const std::string& name, bool& alreadyExists) noexcept = 0;
  // Whether the copy holding the name answers: a top-level window of
  // windowClass exists and takes messages. Waits a few seconds for a copy
  // that is still starting.
  [[nodiscard]] virtual bool HolderAnswers(const std::string& windowClass) noexcept = 0;
  // Gives up ownership and closes the handle; does nothing when none is held.
  virtual void Release() noexcept = 0;
};

}  // namespace kavelin::platform
