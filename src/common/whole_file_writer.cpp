/*
 * Writes texts whole to files from one detached background thread. Submit keeps the latest text
 * for each path in a map under a mutex and wakes the thread. Run takes one entry at a time and
 * writes it with the lock released; a failed entry goes back into the map, marked Failed, under
 * one shared retry time. Flush and the destructor wait on Written for the map to empty or for the
 * thread to end. The thread holds its own shared_ptr to Shared, so that state stays alive after
 * the destructor stops waiting.
 */
#include "common/whole_file_writer.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <utility>

#include "common/diagnostics.h"
#include "platform/this_thread.h"

namespace kavelin {

bool ReplaceFileWhole(platform::FileSystem& files, const std::string& path, const std::string& text) noexcept {
  try {
    // A ".new" file left from an earlier attempt is overwritten, since the open uses CreateAlways.
    const std::string fresh = path + ".new";
    bool written = false;
    if (const auto file = files.Open(fresh, platform::FileAccess::Write, platform::FileCreation::CreateAlways)) {
      // file goes out of scope at the end of this if statement, before MoveReplacing runs.
      written = file->WriteAt(0, std::as_bytes(std::span(text.data(), text.size())));
    }
    // Put in place only whole: a write cut short leaves the file as it was.
    return written && files.MoveReplacing(fresh, path);
  } catch (...) {
    // An exception, such as no memory for the name, counts as a failed write.
    return false;
  }
}

namespace {

struct Waiting {
  std::string Text;
  const char* Source = "";
  // Because Failed marks the text as already noted, a retry that fails again adds no second
  // diagnostic.
  bool Failed = false;  // tried, and noted, already
};

}  // namespace

struct WholeFileWriter::Shared {
  Shared(std::unique_ptr<platform::FileSystem> files, std::chrono::milliseconds retryDelay)
      : Files(std::move(files)), RetryDelay(retryDelay) {}
  std::unique_ptr<platform::FileSystem> Files;
  const std::chrono::milliseconds RetryDelay;
  std::mutex Lock;
  std::condition_variable Wake;     // a text or the end, for the thread
  std::condition_variable Written;  // a write done, for Flush and the end
  std::map<std::string, Waiting> Texts;
  // One time for every failed text; each new failure moves it later.
  std::chrono::steady_clock::time_point RetryAt{};
  bool Busy = false;
  bool Stopping = false;
  bool Ended = false;
};

WholeFileWriter::WholeFileWriter(std::unique_ptr<platform::FileSystem> files, std::chrono::milliseconds retryDelay)
    : shared_(std::make_shared<Shared>(std::move(files), retryDelay)) {
  // The thread gets its own copy of shared_, so Shared lives on after this object is gone.
  std::thread(&WholeFileWriter::Run, shared_).detach();
}

WholeFileWriter::~WholeFileWriter() {
  std::unique_lock lock(shared_->Lock);
  shared_->Stopping = true;
  shared_->Wake.notify_all();
  (void)shared_->Written.wait_for(lock, kEndWait, [this] { return shared_->Ended; });
}

void WholeFileWriter::Run(const std::shared_ptr<Shared>& shared) noexcept {
  std::unique_lock lock(shared->Lock);
  for (;;) {
    const bool retrying =
        std::any_of(shared->Texts.begin(), shared->Texts.end(), [](const auto& text) { return text.second.Failed; });
    const auto ready = [&shared] {
      if (shared->Stopping) return true;
      for (const auto& [path, text] : shared->Texts) {
        // A fresh text is due at once; a failed one is due only once RetryAt has passed.
        if (!text.Failed || std::chrono::steady_clock::now() >= shared->RetryAt) return true;
      }
      return false;
    };
    if (retrying) {
      shared->Wake.wait_until(lock, shared->RetryAt, ready);
    } else {
      shared->Wake.wait(lock, ready);
    }
    // Woken with nothing in the map, by a spurious wake or a retry time with no texts left.
    if (shared->Texts.empty()) {
      if (shared->Stopping) break;
      continue;
    }
    auto next = shared->Texts.begin();
    // When stopping, begin() is taken whether it failed or not, so each waiting text gets one more
    // try, in path order.
    if (!shared->Stopping) {
      // A fresh text before one waiting to be tried again.
      for (auto text = shared->Texts.begin(); text != shared->Texts.end(); ++text) {
        if (!text->second.Failed) {
          next = text;
          break;
        }
      }
    }
    // Only failed texts remain and their delay has not passed, so the thread goes back to waiting.
    if (next->second.Failed && !shared->Stopping && std::chrono::steady_clock::now() < shared->RetryAt) continue;
    const std::string path = next->first;
    Waiting text = std::move(next->second);
    shared->Texts.erase(next);
    // Busy keeps Flush from taking the empty map as done while this write runs unlocked.
    shared->Busy = true;
    lock.unlock();
    const bool written = ReplaceFileWhole(*shared->Files, path, text.Text);
    // Read straight after the write, before another call can change the system's error.
    const std::uint32_t error = written ? 0 : platform::LastSystemError();
    if (!written && !text.Failed) {
      diagnostics::Note({.Source = text.Source, .What = "writing the file failed", .Path = path, .SystemError = error});
    }
    lock.lock();
    shared->Busy = false;
    // Tried again unless a newer text came meanwhile, or the run ends.
    if (!written && !shared->Stopping && shared->Texts.count(path) == 0) {
      text.Failed = true;
      shared->Texts.emplace(path, std::move(text));
      shared->RetryAt = std::chrono::steady_clock::now() + shared->RetryDelay;
    }
    shared->Written.notify_all();
  }
  shared->Ended = true;
  shared->Written.notify_all();
}

void WholeFileWriter::Submit(const std::string& path, std::string text, const char* source) noexcept {
  try {
    const std::lock_guard lock(shared_->Lock);
    // Replaces any text waiting for this path, a failed one included, so the new text starts with
    // Failed false and its own failure is noted again.
    shared_->Texts[path] = Waiting{std::move(text), source, false};
    shared_->Wake.notify_all();
  } catch (...) {
    diagnostics::Note({.Source = source, .What = "no memory to hand a file over for writing", .Path = path});
  }
}

bool WholeFileWriter::Flush(std::chrono::milliseconds timeout) noexcept {
  std::unique_lock lock(shared_->Lock);
  // False when timeout passes first; true at once when nothing waits and no write is running.
  return shared_->Written.wait_for(lock, timeout, [this] { return shared_->Texts.empty() && !shared_->Busy; });
}

}  // namespace kavelin
