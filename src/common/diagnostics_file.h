#pragma once
// Diagnostics.txt beside the exe: one UTF-8 line per failure noted, with the
// local time, the thread that noted it, what failed, the system's code and
// the process or path concerned. Bounded: a line that would take the file
// past its limit first moves it to Diagnostics.txt.1 (replacing the one
// there), so at most two files' worth is ever kept. Every line opens the
// file, appends and closes it again, so nothing stays locked between
// failures and another program may read or delete the file at any time.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/diagnostics.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace kavelin {

// The line for an event noted on the thread threadId at time, newline included.
[[nodiscard]] std::string DiagnosticsLine(const platform::SystemTime& time, std::uint32_t threadId,
                                          const diagnostics::Event& event);

class DiagnosticsFile final : public diagnostics::Sink {
 public:
  static constexpr std::uint64_t kDefaultLimit = std::uint64_t{256} * 1024;
  // A line that waits longer than this for another thread's line is dropped:
  // a write held up by the disk must not hold up a hold.
  static constexpr std::chrono::milliseconds kLongestWait{100};

  // files and clock are used only under this object's lock, from whichever thread notes.
  DiagnosticsFile(platform::FileSystem& files, platform::Clock& clock, std::string path,
                  std::uint64_t limit = kDefaultLimit);

  void Write(const diagnostics::Event& event) noexcept override;
  // Appends a line made by DiagnosticsLine, as Write does.
  void AppendLine(const std::string& line) noexcept;

  [[nodiscard]] const std::string& Path() const noexcept { return path_; }
  [[nodiscard]] std::string OlderPath() const { return path_ + ".1"; }

 private:
  void Append(const std::string& line);

  platform::FileSystem& files_;
  platform::Clock& clock_;
  const std::string path_;
  const std::uint64_t limit_;
  std::timed_mutex mutex_;
};

}  // namespace kavelin
