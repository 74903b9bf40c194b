#pragma once
// The kernel's process starts through Event Tracing for Windows: a real-time
// session of Kavelin's own with the Microsoft-Windows-Kernel-Process provider
// enabled for process events. Starting and stopping a session needs
// administrator rights; Wine has the calls but no such provider, and its
// session cannot be opened for reading. It keeps no state of its own: the
// window thread starts and stops the session, the trace's thread consumes it
// and the watch thread names paths, each through the system alone.
#include "platform/process_trace.h"

namespace kavelin::platform::win32 {

class Win32ProcessTrace final : public ProcessTrace {
 public:
  TraceStart StartSession(const std::string& name, std::uint32_t& error) noexcept override;
  bool StopSession(const std::string& name) noexcept override;
  bool FlushSession(const std::string& name) noexcept override;
  bool Consume(const std::string& name, TraceEventSink& sink, std::uint32_t& error) noexcept override;
  bool Win32Path(const std::string& kernelPath, std::string& path) noexcept override;
};

}  // namespace kavelin::platform::win32
