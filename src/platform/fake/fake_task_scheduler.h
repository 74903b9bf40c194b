#pragma once
// The task scheduler for host tests: the tasks by name, with their XML.

#include <map>
#include <string>

#include "platform/task_scheduler.h"

namespace kavelin::platform::fake {

class FakeTaskScheduler final : public TaskScheduler {
 public:
  TaskStatus Register(const std::string& name, const std::string& xml) noexcept override {
    if (Unavailable) return TaskStatus::Failed;
    try {
      Tasks[name] = xml;
    } catch (...) {
      return TaskStatus::Failed;
    }
    return TaskStatus::Done;
  }
  TaskStatus Delete(const std::string& name) noexcept override {
    if (Unavailable) return TaskStatus::Failed;
    return Tasks.erase(name) != 0 ? TaskStatus::Done : TaskStatus::NotFound;
  }
  TaskStatus Find(const std::string& name) noexcept override {
    if (Unavailable) return TaskStatus::Failed;
    return Tasks.count(name) != 0 ? TaskStatus::Done : TaskStatus::NotFound;
  }
  // The store is read even where the service cannot be reached.
  TaskStatus ReadStored(const std::string& name, std::string& xml) noexcept override {
    if (StoreUnreadable) return TaskStatus::Failed;
    const auto found = Tasks.find(name);
    if (found == Tasks.end()) return TaskStatus::NotFound;
    try {
      xml = found->second;
    } catch (...) {
      return TaskStatus::Failed;
    }
    return TaskStatus::Done;
  }

  std::map<std::string, std::string> Tasks;
  bool Unavailable = false;      // no service, or no right to use it
  bool StoreUnreadable = false;  // the task's stored file cannot be read
};

}  // namespace kavelin::platform::fake
