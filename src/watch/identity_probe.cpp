#include "watch/identity_probe.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "common/diagnostics.h"

namespace kavelin {

struct IdentityProbe::Shared {
  MakeFiles Make;
  std::mutex Mutex;
  std::condition_variable Changed;
  std::optional<std::string> Asked;  // the path the thread is to read next
  std::uint64_t AskSerial = 0;       // the ask the thread reads, or has read
  std::uint64_t AnswerSerial = 0;    // the ask the answer below belongs to
  bool Found = false;
  platform::FileIdentity Identity;
  bool Reading = false;  // on a file now, perhaps stuck there
  bool Stopping = false;
  bool Ended = false;
};

bool ReadFileIdentity(platform::FileSystem& files, const std::string& path, platform::FileIdentity& identity) noexcept {
  try {
    const auto file = files.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    platform::FileIdentity read;
    if (!file || !file->Identify(read)) return false;
    identity = read;
    return true;
  } catch (...) {
    return false;
  }
}

IdentityProbe::IdentityProbe(MakeFiles make, std::chrono::milliseconds patience) : patience_(patience) {
  shared_ = std::make_shared<Shared>();
  shared_->Make = std::move(make);
  try {
    std::thread(Work, shared_).detach();
  } catch (...) {
    // No thread: every ask is answered "not known", and every program is held.
    diagnostics::Note({.Source = "watch", .What = "no thread to read program files' identities"});
    shared_->Ended = true;
  }
}

void IdentityProbe::Work(const std::shared_ptr<Shared>& shared) noexcept {
  std::shared_ptr<platform::FileSystem> files;
  try {
    files = shared->Make();
  } catch (...) {
    files.reset();
  }
  std::unique_lock lock(shared->Mutex);
  while (true) {
    shared->Changed.wait(lock, [&] { return shared->Stopping || shared->Asked.has_value(); });
    if (shared->Stopping) break;
    const std::string path = std::move(*shared->Asked);
    shared->Asked.reset();
    const std::uint64_t serial = shared->AskSerial;
    shared->Reading = true;
    lock.unlock();
    platform::FileIdentity identity;
    const bool found = files != nullptr && ReadFileIdentity(*files, path, identity);
    lock.lock();
    shared->Reading = false;
    shared->AnswerSerial = serial;
    shared->Found = found;
    shared->Identity = identity;
    shared->Changed.notify_all();
  }
  shared->Ended = true;
  shared->Changed.notify_all();
}

bool IdentityProbe::Identify(const std::string& path, platform::FileIdentity& identity) noexcept {
  if (inline_ != nullptr) return ReadFileIdentity(*inline_, path, identity);
  try {
    std::unique_lock lock(shared_->Mutex);
    // Still on an earlier file, perhaps for good: no waiting behind it.
    if (shared_->Ended || shared_->Stopping || shared_->Reading || shared_->Asked.has_value()) return false;
    shared_->Asked = path;
    const std::uint64_t serial = ++shared_->AskSerial;
    shared_->Changed.notify_all();
    if (!shared_->Changed.wait_for(lock, patience_, [&] { return shared_->AnswerSerial == serial; })) {
      return false;  // read on; its answer is thrown away
    }
    if (!shared_->Found) return false;
    identity = shared_->Identity;
    return true;
  } catch (...) {
    return false;
  }
}

void IdentityProbe::Stop() noexcept {
  if (!shared_) return;
  std::unique_lock lock(shared_->Mutex);
  shared_->Stopping = true;
  shared_->Changed.notify_all();
  // A thread stuck on a file is left behind with what it shares.
  (void)shared_->Changed.wait_for(lock, kStopWait, [&] { return shared_->Ended; });
}

}  // namespace kavelin
