/*
 * Each FakeInstanceMutex holds at most one name in the shared multiset, which has one entry per
 * holder. A second copy creating a name the first still holds gets alreadyExists true.
 */
#include "platform/fake/fake_instance_mutex.h"

namespace kavelin::platform::fake {

bool FakeInstanceMutex::Create(const std::string& name, bool& alreadyExists) noexcept {
  // A copy that already holds a name refuses a second Create until Release.
  if (FailCreate || open_) return false;
  try {
    // The count is taken before the insert, so the first holder gets false.
    alreadyExists = names_->Held.count(name) != 0;
    names_->Held.insert(name);
    HeldName = name;
  } catch (...) {
    return false;
  }
  open_ = true;
  return true;
}

bool FakeInstanceMutex::CreateOutOfReach(const std::string& name, bool elevated, bool& alreadyExists) noexcept {
  try {
    return Create(OutOfReachName(name, elevated), alreadyExists);
  } catch (...) {
    return false;
  }
}

bool FakeInstanceMutex::AnsweringProcesses(const std::string& windowClass, std::vector<std::uint32_t>& pids) noexcept {
  try {
    names_->AskedForClass = windowClass;
    pids = names_->Answering;
  } catch (...) {
    return false;
  }
  return true;
}

void FakeInstanceMutex::Release() noexcept {
  if (!open_) return;
  ++Releases;
  // Erasing by iterator removes one entry only, leaving other holders of the same name in place.
  if (auto it = names_->Held.find(HeldName); it != names_->Held.end()) names_->Held.erase(it);
  HeldName.clear();
  open_ = false;
}

}  // namespace kavelin::platform::fake
