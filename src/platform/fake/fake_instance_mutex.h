#pragma once
// Named mutexes for host tests. Copies of the program that share one
// FakeMutexNames see each other's names, as processes of one session do.

#include <memory>
#include <set>
#include <string>

#include "platform/instance_mutex.h"

namespace kavelin::platform::fake {

struct FakeMutexNames {
  std::multiset<std::string> Held;  // one entry per open handle
  bool HolderAnswers = true;        // false: another program took the name
  std::string AskedForClass;
};

class FakeInstanceMutex final : public InstanceMutex {
 public:
  explicit FakeInstanceMutex(std::shared_ptr<FakeMutexNames> names) : names_(std::move(names)) {}
  ~FakeInstanceMutex() override { Release(); }

  bool Create(const std::string& name, bool& alreadyExists) noexcept override;
  bool HolderAnswers(const std::string& windowClass) noexcept override;
  void Release() noexcept override;

  bool FailCreate = false;
  int Releases = 0;

 private:
  std::shared_ptr<FakeMutexNames> names_;
  std::string held_;
  bool open_ = false;
};

}  // namespace kavelin::platform::fake
