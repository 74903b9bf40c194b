#pragma once
// Named mutexes for host tests. Copies of the program that share one
// FakeMutexNames see each other's names, as processes of one session do.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/instance_mutex.h"

namespace kavelin::platform::fake {

struct FakeMutexNames {
  std::multiset<std::string> Held;       // one entry per open handle
  std::vector<std::uint32_t> Answering;  // the processes whose window answers
  std::string AskedForClass;
};

class FakeInstanceMutex final : public InstanceMutex {
 public:
  // The name CreateOutOfReach gives: one no program below can take.
  static std::string OutOfReachName(const std::string& name, bool elevated) {
    return (elevated ? "Kavelin\\" : "session-user\\") + name;
  }

  explicit FakeInstanceMutex(std::shared_ptr<FakeMutexNames> names) : names_(std::move(names)) {}
  ~FakeInstanceMutex() override { Release(); }

  bool Create(const std::string& name, bool& alreadyExists) noexcept override;
  bool CreateOutOfReach(const std::string& name, bool elevated, bool& alreadyExists) noexcept override;
  bool AnsweringProcesses(const std::string& windowClass, std::vector<std::uint32_t>& pids) noexcept override;
  void Release() noexcept override;

  bool FailCreate = false;
  int Releases = 0;
  std::string HeldName;  // the name this copy holds, empty when none

 private:
  std::shared_ptr<FakeMutexNames> names_;
  bool open_ = false;
};

}  // namespace kavelin::platform::fake
