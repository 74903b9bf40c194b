#include "common/diagnostics_file.h"

#include <cinttypes>
#include <cstdio>
#include <span>

#include "platform/this_thread.h"

namespace kavelin {

std::string DiagnosticsLine(const platform::SystemTime& time, std::uint32_t threadId, const diagnostics::Event& event) {
  char head[96];
  std::snprintf(head, sizeof(head), "%04u-%02u-%02u %02u:%02u:%02u.%03u thread %" PRIu32 " ", unsigned{time.Year},
                unsigned{time.Month}, unsigned{time.Day}, unsigned{time.Hour}, unsigned{time.Minute},
                unsigned{time.Second}, unsigned{time.Milliseconds}, threadId);
  std::string line = head;
  line.append(event.Source).append(": ").append(event.What);
  const auto add = [&line](const char* format, auto value) {
    char field[32];
    std::snprintf(field, sizeof(field), format, value);
    line += field;
  };
  if (event.Pid != 0) add(", PID %" PRIu32, event.Pid);
  if (event.Tid != 0) add(", thread %" PRIu32, event.Tid);
  if (event.SystemError != 0) add(", error %" PRIu32, event.SystemError);
  if (event.Status != 0) add(", status 0x%08" PRIX32, static_cast<std::uint32_t>(event.Status));
  if (!event.Path.empty()) line.append(": ").append(event.Path);
  line += '\n';
  return line;
}

DiagnosticsFile::DiagnosticsFile(platform::FileSystem& files, platform::Clock& clock, std::string path,
                                 std::uint64_t limit)
    : files_(files), clock_(clock), path_(std::move(path)), limit_(limit) {}

void DiagnosticsFile::Write(const diagnostics::Event& event) noexcept {
  // The sink is where a failure ends: one it meets itself (no memory for the
  // line) can be told nowhere, and the line is dropped.
  try {
    const std::uint32_t threadId = platform::CurrentThreadId();
    const std::unique_lock lock(mutex_, kLongestWait);
    if (!lock.owns_lock()) return;
    Append(DiagnosticsLine(clock_.LocalTime(), threadId, event));
  } catch (...) {
  }
}

void DiagnosticsFile::AppendLine(const std::string& line) noexcept {
  try {
    const std::unique_lock lock(mutex_, kLongestWait);
    if (!lock.owns_lock()) return;
    Append(line);
  } catch (...) {
  }
}

void DiagnosticsFile::Append(const std::string& line) {
  auto file = files_.Open(path_, platform::FileAccess::Write, platform::FileCreation::OpenAlways);
  std::uint64_t size = 0;
  if (!file || !file->Size(size)) return;
  if (size != 0 && size + line.size() > limit_) {
    file.reset();
    // When the older file cannot be replaced, this one starts again instead:
    // the limit holds either way.
    const bool moved = files_.MoveReplacing(path_, OlderPath());
    file = files_.Open(path_, platform::FileAccess::Write,
                       moved ? platform::FileCreation::OpenAlways : platform::FileCreation::CreateAlways);
    if (!file) return;
    size = 0;
  }
  // A line that cannot be written is dropped: there is nowhere else to tell it.
  (void)file->WriteAt(size, std::as_bytes(std::span(line.data(), line.size())));
}

}  // namespace kavelin
