#pragma once
// Reads another program can hold up (opening its file, an oplock whose break
// it never acknowledges) done for a thread that must not wait on them for
// long: the window thread, which presents held programs. Each errand runs on
// a thread of the pool, and the caller waits for it no longer than the
// deadline it gives. A late errand is left to finish on its thread, unseen;
// that thread counts as busy until then, and the next errand takes another,
// up to kMostThreads. When every thread is busy, an errand is refused at
// once. So one held-up file costs its caller one deadline, and files held up
// for good cost nothing after the pool is spent.
//
// An errand must own what it works on (a shared_ptr): it may outlive the
// caller's wait and the caller itself. It works with platform objects of its
// thread's own, made on that thread, never with its caller's.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "common/file_waits.h"
#include "platform/file_system.h"
#include "platform/file_version.h"

namespace kavelin {

class ErrandPlatform {
 public:
  virtual ~ErrandPlatform() = default;
  virtual platform::FileSystem& Files() noexcept = 0;
  virtual platform::FileVersionInfo& Versions() noexcept = 0;
};

class ErrandThreads {
 public:
  using MakePlatform = std::function<std::unique_ptr<ErrandPlatform>()>;
  using Errand = std::function<void(ErrandPlatform&)>;
  // One works as a rule; the others stand in for threads held up by a file.
  static constexpr std::size_t kMostThreads = 4;

  // callerWaits: the caller's waits for an errand are marked there as waits
  // on a file (see FileWaits); nullptr marks nothing.
  explicit ErrandThreads(MakePlatform make, FileWaits* callerWaits = nullptr, std::size_t mostThreads = kMostThreads);
  // Idle threads end; a thread still on an errand ends when it is done.
  ~ErrandThreads();
  ErrandThreads(const ErrandThreads&) = delete;
  ErrandThreads& operator=(const ErrandThreads&) = delete;

  // True when the errand was done within the deadline. False when it was
  // late, when it was refused (every thread busy; not started), or when no
  // thread could be had.
  [[nodiscard]] bool RunWithin(std::chrono::milliseconds deadline, Errand errand) noexcept;
  // Threads running now, busy ones included, and those of them busy.
  [[nodiscard]] std::size_t Threads() const noexcept;
  [[nodiscard]] std::size_t Busy() const noexcept;

 private:
  struct Shared;
  struct Slot;
  static void Work(const std::shared_ptr<Shared>& shared) noexcept;

  std::shared_ptr<Shared> shared_;
  FileWaits* callerWaits_;
  std::size_t mostThreads_;
};

}  // namespace kavelin
