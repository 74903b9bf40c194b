#pragma once
// The threads that read program files for the watch. The watch hands a
// request over and goes on with its round; the answer is picked up in a later
// round (Pending::Take), or given up by the watch when it is late: a request
// whose Pending is dropped is never answered, and an answer that comes after
// that is thrown away.
//
// A worker may be stuck for good in one read (an oplock whose break is never
// acknowledged), so a request that finds no idle worker starts another, up to
// kMostWorkers; past that it waits for the first one free. Each worker has its
// platform objects of its own, made on its thread when it starts.
//
// Made with no workers, a request is read at once on the thread that hands it
// over: the host tests that count rounds run so.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "watch/file_reads.h"

namespace kavelin {

class FileReadWorkers {
 public:
  using MakePlatform = std::function<std::unique_ptr<FileReadPlatform>()>;
  // Two read side by side as a rule; the others stand in for workers stuck on a file.
  static constexpr std::size_t kMostWorkers = 4;
  // How long Stop waits for the workers to end; one stuck on a file is left
  // to end with the process.
  static constexpr int kStopWaitMs = 1000;

  class Pending;

  explicit FileReadWorkers(MakePlatform make, std::size_t mostWorkers = kMostWorkers);
  ~FileReadWorkers() { Stop(); }
  FileReadWorkers(const FileReadWorkers&) = delete;
  FileReadWorkers& operator=(const FileReadWorkers&) = delete;

  // Hands the request to a worker; nullptr when it could not be taken (no memory).
  [[nodiscard]] std::unique_ptr<Pending> Submit(FileReadRequest request) noexcept;
  // Ends the workers: what waits is given up.
  void Stop() noexcept;
  // Workers running now, stuck ones included, and those of them reading.
  [[nodiscard]] std::size_t Workers() const noexcept;
  [[nodiscard]] std::size_t Reading() const noexcept;

 private:
  struct Shared;
  struct Slot;
  static void Work(const std::shared_ptr<Shared>& shared) noexcept;
  void StartWorker() noexcept;

  // Shared with the workers, which may outlive this object when stuck.
  std::shared_ptr<Shared> shared_;
  std::size_t mostWorkers_;
  std::unique_ptr<FileReadPlatform> inline_;  // with no workers: the caller's own
};

// One request handed over. Dropping it gives the request up.
class FileReadWorkers::Pending {
 public:
  Pending(std::shared_ptr<Shared> shared, std::shared_ptr<Slot> slot) noexcept
      : shared_(std::move(shared)), slot_(std::move(slot)) {}
  ~Pending();
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  // The answer once it has been read; nullopt until then. Taken once.
  [[nodiscard]] std::optional<FileReadAnswer> Take() noexcept;

 private:
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<Slot> slot_;
};

}  // namespace kavelin
