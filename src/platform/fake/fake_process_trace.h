#pragma once
// A scripted trace for host tests: sessions that run by name (one may be left
// over), a refusal where the test says, and events handed to the consumer
// as the test sends them, on the consumer's thread.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/process_trace.h"

namespace kavelin::platform::fake {

struct FakeTraceEvent {
  std::uint16_t Id = 1;
  std::uint8_t Version = 2;
  std::uint32_t CreatorPid = 0;
  std::vector<std::byte> UserData;
};

class FakeProcessTrace final : public ProcessTrace {
 public:
  TraceStart StartSession(const std::string& name, std::uint32_t& error) noexcept override {
    const std::lock_guard lock(mutex_);
    if (Refusal != TraceStart::Started) {
      error = RefusalError;
      return Refusal;
    }
    if (!Sessions.insert(name).second) {
      error = kAlreadyExists;
      return TraceStart::AlreadyRunning;
    }
    ++Starts;
    return TraceStart::Started;
  }
  bool StopSession(const std::string& name) noexcept override {
    const std::lock_guard lock(mutex_);
    Stopped.push_back(name);
    const bool ran = Sessions.erase(name) > 0;
    changed_.notify_all();
    return ran;
  }
  bool FlushSession(const std::string& name) noexcept override {
    const std::lock_guard lock(mutex_);
    ++Flushes;
    return Sessions.count(name) > 0;
  }
  bool Consume(const std::string& name, TraceEventSink& sink, std::uint32_t& error) noexcept override {
    std::unique_lock lock(mutex_);
    if (Sessions.count(name) == 0) {
      error = kNotFound;
      return false;
    }
    consuming_ = true;
    changed_.notify_all();
    for (;;) {
      changed_.wait(lock, [&] { return !queue_.empty() || Sessions.count(name) == 0; });
      if (Sessions.count(name) == 0) return true;
      const FakeTraceEvent event = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      sink.Delivered({event.Id, event.Version, event.CreatorPid, event.UserData});
      lock.lock();
      ++delivered_;
      changed_.notify_all();
    }
  }
  bool Win32Path(const std::string& kernelPath, std::string& path) noexcept override {
    const std::string device = "\\Device\\HarddiskVolume1";
    if (kernelPath.rfind(device, 0) != 0) return false;
    path = "C:" + kernelPath.substr(device.size());
    return true;
  }

  // Any thread: waits until a consumer reads a session.
  void AwaitConsumer() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return consuming_; });
  }
  // Any thread: hands the event to the consumer and waits until it was delivered.
  void Send(FakeTraceEvent event) {
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(event));
    const std::size_t due = delivered_ + queue_.size();
    changed_.notify_all();
    changed_.wait(lock, [&] { return delivered_ >= due || Sessions.empty(); });
  }

  static constexpr std::uint32_t kAlreadyExists = 183;
  static constexpr std::uint32_t kNotFound = 4201;
  // Read and written under the test's own order (before the consumer starts, or after it stopped).
  TraceStart Refusal = TraceStart::Started;
  std::uint32_t RefusalError = 0;
  std::set<std::string> Sessions;
  std::vector<std::string> Stopped;
  int Starts = 0;
  int Flushes = 0;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<FakeTraceEvent> queue_;
  std::size_t delivered_ = 0;
  bool consuming_ = false;
};

}  // namespace kavelin::platform::fake
