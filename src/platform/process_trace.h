#pragma once
// The system's own account of every process start: a real-time trace session
// of the kernel's process events. The process table shows only what runs when
// it is looked at; a program that starts and ends between two looks is in it
// never. The trace sees each start, and its header names the process that
// really made the new one, which a launcher cannot choose the way it can
// choose the parent a process names.
//
// A session is the system's, not the process's: one left by a run of Kavelin
// that died goes on until it is stopped by name. Starting it needs
// administrator rights, and Windows alone has it (Wine has no such provider).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kavelin::platform {

// One event of the session as the system delivered it. Valid only during the
// call it is handed to.
struct TraceEvent {
  std::uint16_t Id = 0;  // 1: a process started
  std::uint8_t Version = 0;
  // The process the event was raised in: for a start, the one that created
  // the new process, whatever parent the new one names.
  std::uint32_t CreatorPid = 0;
  std::span<const std::byte> UserData;  // the event's own bytes, as the provider wrote them
};

// Where a session delivers its events; called on the thread that consumes it.
class TraceEventSink {
 public:
  virtual ~TraceEventSink() = default;
  virtual void Delivered(const TraceEvent& event) noexcept = 0;
};

enum class TraceStart : std::uint8_t {
  Started,
  AlreadyRunning,  // a session of that name runs (one left over, or another copy's)
  Denied,          // not elevated
  Unavailable,     // the system has no such trace (Wine, an old Windows)
  Failed,
};

class ProcessTrace {
 public:
  virtual ~ProcessTrace() = default;
  // Starts the session of that name, with the kernel's process starts
  // enabled in it. error is the system's code when it did not start.
  [[nodiscard]] virtual TraceStart StartSession(const std::string& name, std::uint32_t& error) noexcept = 0;
  // Stops the session of that name, Kavelin's own or one left over; false
  // when none of that name runs or it could not be stopped.
  [[nodiscard]] virtual bool StopSession(const std::string& name) noexcept = 0;
  // Asks the session to hand over what its buffers hold now, rather than
  // when they fill or at the next flush (a second apart); false when it could not.
  [[nodiscard]] virtual bool FlushSession(const std::string& name) noexcept = 0;
  // Delivers the session's events to sink until the session is stopped: the
  // call returns only then. False (error set) when the session could not be
  // opened; true once it has been stopped.
  [[nodiscard]] virtual bool Consume(const std::string& name, TraceEventSink& sink, std::uint32_t& error) noexcept = 0;
  // The Win32 form of a path as the kernel names it ("\Device\HarddiskVolume2\x.exe"
  // -> "C:\x.exe"); false, path untouched, when no drive maps its device.
  [[nodiscard]] virtual bool Win32Path(const std::string& kernelPath, std::string& path) noexcept = 0;
};

}  // namespace kavelin::platform
