/*
 * Reads program files for callers on detached worker threads, starting more as requests wait, up
 * to mostWorkers_. Each request lives in a Slot shared by the waiting queue and by the caller's
 * Pending: Take polls for the answer, and dropping the Pending marks the slot given up, so a
 * worker skips it or discards its answer. The state sits in a shared_ptr that each worker holds,
 * so it outlives the FileReadWorkers. With mostWorkers_ 0, each read is done on the caller's
 * thread inside Submit.
 */
#include "watch/file_read_workers.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "common/diagnostics.h"

namespace kavelin {

// GivenUp is set when the caller drops its Pending or when Stop empties the queue. Answer is left
// empty once it is given up.
struct FileReadWorkers::Slot {
  FileReadRequest Request;
  std::optional<FileReadAnswer> Answer;
  bool GivenUp = false;
};

struct FileReadWorkers::Shared {
  explicit Shared(MakePlatform make) : Make(std::move(make)) {}
  const MakePlatform Make;
  std::mutex Mutex;  // guards everything below and every slot
  std::condition_variable Changed;
  std::deque<std::shared_ptr<Slot>> Waiting;
  // Workers counts started threads. Idle counts those not reading, including any still setting up,
  // so Workers minus Idle is the number reading.
  std::size_t Workers = 0;
  std::size_t Idle = 0;
  bool Stopping = false;
};

FileReadWorkers::FileReadWorkers(MakePlatform make, std::size_t mostWorkers)
    : shared_(std::make_shared<Shared>(std::move(make))), mostWorkers_(mostWorkers) {}

std::unique_ptr<FileReadWorkers::Pending> FileReadWorkers::Submit(FileReadRequest request) noexcept {
  try {
    auto slot = std::make_shared<Slot>();
    slot->Request = std::move(request);
    if (mostWorkers_ == 0) {
      // The platform is made once and kept for later calls; it is tried again while it is null.
      // Without one, the slot never gets an answer and Take keeps returning nothing.
      if (!inline_) inline_ = shared_->Make();
      if (inline_) slot->Answer = ReadRequestedFiles(*inline_, slot->Request);
      return std::make_unique<Pending>(shared_, std::move(slot));
    }
    auto pending = std::make_unique<Pending>(shared_, slot);
    bool startOne = false;
    {
      const std::lock_guard lock(shared_->Mutex);
      if (shared_->Stopping) return nullptr;
      shared_->Waiting.push_back(std::move(slot));
      // Every idle worker has a request of its own already: one more, unless
      // as many run as may (some of them stuck, perhaps).
      startOne = shared_->Idle < shared_->Waiting.size() && shared_->Workers < mostWorkers_;
    }
    shared_->Changed.notify_one();
    if (startOne) StartWorker();
    return pending;
  } catch (...) {
    diagnostics::Note({.Source = "watch", .What = "no memory to hand a program file to a reader"});
    return nullptr;
  }
}

// The worker is counted as running and idle before its thread exists, so a Submit that follows
// sees it and starts no other. If the thread cannot start, both counts are undone.
void FileReadWorkers::StartWorker() noexcept {
  {
    const std::lock_guard lock(shared_->Mutex);
    ++shared_->Workers;
    ++shared_->Idle;
  }
  try {
    // The thread holds its own copy of shared_, so the state stays alive as long as it runs.
    std::thread([shared = shared_] { Work(shared); }).detach();
  } catch (...) {
    // The request waits for a worker that runs, or is given up at its deadline.
    diagnostics::Note({.Source = "watch", .What = "starting a file reader failed"});
    const std::lock_guard lock(shared_->Mutex);
    --shared_->Workers;
    --shared_->Idle;
  }
}

void FileReadWorkers::Work(const std::shared_ptr<Shared>& shared) noexcept {
  std::unique_ptr<FileReadPlatform> platform;
  try {
    // Each worker makes its own platform. If that fails, the loop is skipped and the worker leaves
    // at once.
    platform = shared->Make();
  } catch (...) {
    platform.reset();
  }
  std::unique_lock lock(shared->Mutex);
  while (platform) {
    shared->Changed.wait(lock, [&] { return shared->Stopping || !shared->Waiting.empty(); });
    if (shared->Stopping) break;
    std::shared_ptr<Slot> slot = std::move(shared->Waiting.front());
    shared->Waiting.pop_front();
    // A given-up slot is dropped without a read, and Idle stays as it was.
    if (slot->GivenUp) continue;
    --shared->Idle;
    // The request is copied so the lock can be dropped for the read while callers and Stop still
    // change the slot.
    const FileReadRequest request = slot->Request;
    lock.unlock();
    FileReadAnswer answer = ReadRequestedFiles(*platform, request);
    lock.lock();
    ++shared->Idle;
    // The answer is kept only if the caller still wants it.
    if (!slot->GivenUp) slot->Answer = std::move(answer);
  }
  const bool setUp = platform != nullptr;
  lock.unlock();
  // The platform goes before Stop learns that the worker has ended.
  platform.reset();
  if (!setUp) diagnostics::Note({.Source = "watch", .What = "a file reader could not be set up"});
  lock.lock();
  // The worker counted as idle while it waited, so it comes off both counts. notify_all then wakes
  // Stop's wait.
  --shared->Idle;
  --shared->Workers;
  lock.unlock();
  shared->Changed.notify_all();
}

// Marks every waiting request given up and waits at most kStopWaitMs for the workers to leave. A
// worker still busy reading may outlast the wait; it keeps the shared state alive on its own.
void FileReadWorkers::Stop() noexcept {
  std::unique_lock lock(shared_->Mutex);
  shared_->Stopping = true;
  for (const std::shared_ptr<Slot>& slot : shared_->Waiting) slot->GivenUp = true;
  shared_->Waiting.clear();
  shared_->Changed.notify_all();
  shared_->Changed.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [this] { return shared_->Workers == 0; });
}

std::size_t FileReadWorkers::Workers() const noexcept {
  const std::lock_guard lock(shared_->Mutex);
  return shared_->Workers;
}

std::size_t FileReadWorkers::Reading() const noexcept {
  const std::lock_guard lock(shared_->Mutex);
  return shared_->Workers - shared_->Idle;
}

FileReadWorkers::Pending::~Pending() {
  const std::lock_guard lock(shared_->Mutex);
  // Set under the lock, so a worker finishing this slot sees it before it stores an answer.
  slot_->GivenUp = true;
}

std::optional<FileReadAnswer> FileReadWorkers::Pending::Take() noexcept {
  const std::lock_guard lock(shared_->Mutex);
  if (!slot_->Answer) return std::nullopt;
  std::optional<FileReadAnswer> answer = std::move(slot_->Answer);
  // Moving out of an optional leaves it holding a moved-from value, so it is reset: the answer is
  // given once, and later calls get nullopt.
  slot_->Answer.reset();
  return answer;
}

}  // namespace kavelin
