#include "platform/fake/fake_instance_mutex.h"

namespace kavelin::platform::fake {

bool FakeInstanceMutex::Create(const std::string& name, bool& alreadyExists) noexcept {
  if (FailCreate || open_) return false;
  try {
    alreadyExists = names_->Held.count(name) != 0;
    names_->Held.insert(name);
  } catch (...) {
    return false;
  }
  held_ = name;
  open_ = true;
  return true;
}

bool FakeInstanceMutex::HolderAnswers(const std::string& windowClass) noexcept {
  try {
    names_->AskedForClass = windowClass;
  } catch (...) {
    return false;
  }
  return names_->HolderAnswers;
}

void FakeInstanceMutex::Release() noexcept {
  if (!open_) return;
  ++Releases;
  if (auto it = names_->Held.find(held_); it != names_->Held.end()) names_->Held.erase(it);
  open_ = false;
}

}  // namespace kavelin::platform::fake
