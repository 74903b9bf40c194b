#include "watch/journal_writer.h"

#include <utility>

#include "common/diagnostics.h"

namespace kavelin {

JournalWriter::JournalWriter(HoldJournal& journal, std::chrono::milliseconds retryDelay)
    : journal_(journal), retryDelay_(retryDelay), thread_([this] { Run(); }) {}

JournalWriter::~JournalWriter() {
  try {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  } catch (...) {
    // The lock itself failed: the thread is not told to stop, and the join below may wait for good.
    diagnostics::Note({.Source = "journal", .What = "locking the journal writer to stop it failed"});
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void JournalWriter::Submit(std::vector<HeldProcess> held) noexcept {
  try {
    {
      const std::lock_guard lock(mutex_);
      pending_ = std::move(held);
      ++submitted_;
    }
    wake_.notify_one();
  } catch (...) {
    // The holds stand; the journal lags until the next snapshot.
    diagnostics::Note({.Source = "journal", .What = "handing a snapshot to the journal writer failed"});
  }
}

bool JournalWriter::Flush(std::chrono::milliseconds timeout) noexcept {
  try {
    std::unique_lock lock(mutex_);
    const std::uint64_t wanted = submitted_;
    return written_.wait_for(lock, timeout, [&] { return writtenSerial_ >= wanted; });
  } catch (...) {
    return false;
  }
}

void JournalWriter::Run() noexcept {
  try {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_.has_value() || stopping_; });
      if (!pending_) return;  // stopping, and everything is written
      std::vector<HeldProcess> snapshot = std::move(*pending_);
      pending_.reset();
      const std::uint64_t serial = submitted_;
      lock.unlock();
      const bool written = journal_.Write(snapshot);
      lock.lock();
      if (written) {
        writtenSerial_ = serial;
        written_.notify_all();
        continue;
      }
      if (pending_) continue;  // a newer snapshot replaces the one that failed
      if (stopping_) return;   // that was the last attempt
      pending_ = std::move(snapshot);
      wake_.wait_for(lock, retryDelay_, [&] { return stopping_ || submitted_ != serial; });
    }
  } catch (...) {
    // The thread's boundary: Hold.dat is not written again in this run.
    diagnostics::Note({.Source = "journal", .What = "the journal writer stopped on a failure"});
  }
}

}  // namespace kavelin
