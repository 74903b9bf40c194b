#pragma once
// Files Kavelin keeps whole (Sha256.dat, Learned.dat): written under another
// name and then put in place, so that they always hold one whole version or
// the other. Putting a file in place can wait inside the system for as long
// as another program likes (a handle lease it holds on the file and never
// lets go of), so the window thread hands the text to a thread of its own
// and goes on. Only the latest text of a file matters: one handed over while
// another still waits replaces it. A write that fails is tried again after
// the retry delay unless a newer text came meanwhile. What is in memory stays
// the truth; the file follows it.

#include <chrono>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kavelin {

// Writes text whole to path.new and puts it in place of path. True when it
// is in place; a failure leaves path as it was and the system's error set.
[[nodiscard]] bool ReplaceFileWhole(platform::FileSystem& files, const std::string& path,
                                    const std::string& text) noexcept;

class WholeFileWriter {
 public:
  static constexpr std::chrono::milliseconds kRetryDelay{2000};
  // How long the end of the run waits for the last texts to be written.
  static constexpr std::chrono::milliseconds kEndWait{2000};

  // Starts the thread, which writes through files.
  explicit WholeFileWriter(std::unique_ptr<platform::FileSystem> files,
                           std::chrono::milliseconds retryDelay = kRetryDelay);
  // Writes what still waits (one attempt each), waiting at most kEndWait; a
  // write held up longer is left to end with the process.
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  // Hands text over to be written to path; never waits for the disk. source
  // names the failure in the diagnostics ("rules", "learning").
  void Submit(const std::string& path, std::string text, const char* source) noexcept;
  // Waits at most timeout until everything handed over so far is in place.
  [[nodiscard]] bool Flush(std::chrono::milliseconds timeout) noexcept;

 private:
  struct Shared;
  static void Run(const std::shared_ptr<Shared>& shared) noexcept;

  std::shared_ptr<Shared> shared_;
};

}  // namespace kavelin
