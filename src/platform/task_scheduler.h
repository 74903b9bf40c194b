#pragma once
// The system's task scheduler: tasks in its root folder, registered from
// their XML definition, found and deleted by name.

#include <cstdint>
#include <string>

namespace kavelin::platform {

enum class TaskStatus : std::uint8_t { Done, NotFound, Failed };

class TaskScheduler {
 public:
  virtual ~TaskScheduler() = default;
  // Creates the task or replaces the one of that name.
  [[nodiscard]] virtual TaskStatus Register(const std::string& name, const std::string& xml) noexcept = 0;
  [[nodiscard]] virtual TaskStatus Delete(const std::string& name) noexcept = 0;
  // Done when a task of that name is registered, NotFound when none is.
  [[nodiscard]] virtual TaskStatus Find(const std::string& name) noexcept = 0;
  // The definition the scheduler keeps of the task, as UTF-8 XML, read from
  // its store without a call to the scheduler (whose service may first have
  // to be started). NotFound when no task of that name is kept; xml is
  // untouched unless Done.
  [[nodiscard]] virtual TaskStatus ReadStored(const std::string& name, std::string& xml) noexcept = 0;
};

}  // namespace kavelin::platform
