#pragma once
// The named mutex that keeps a second copy of Kavelin from running, and the
// copies that answer for it.

#include <cstdint>
#include <string>
#include <vector>

namespace kavelin::platform {

class InstanceMutex {
 public:
  virtual ~InstanceMutex() = default;
  // Creates the named mutex owned by this process (no security attributes,
  // no namespace prefix). alreadyExists is set when another holder had the
  // name already; it is untouched on failure.
  [[nodiscard]] virtual bool Create(const std::string& name, bool& alreadyExists) noexcept = 0;
  // The same, under a form of the name that a program with fewer rights
  // cannot take first: elevated, inside a private namespace whose boundary
  // is the Administrators group (only a process of an administrator's full
  // token can make or open it); otherwise with the session and the user's
  // SID in the name, so that no other user's program can. Fails when a name
  // is held already (Release first).
  [[nodiscard]] virtual bool CreateOutOfReach(const std::string& name, bool elevated, bool& alreadyExists) noexcept = 0;
  // The processes whose top-level window of windowClass takes messages now.
  // Waits a few seconds for a copy that is still starting when none does;
  // pids is empty then.
  [[nodiscard]] virtual bool AnsweringProcesses(const std::string& windowClass,
                                                std::vector<std::uint32_t>& pids) noexcept = 0;
  // Gives up ownership and closes the handle; does nothing when none is held.
  virtual void Release() noexcept = 0;
};

}  // namespace kavelin::platform
