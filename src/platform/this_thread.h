#pragma once
// What the system knows about the calling thread, for writing a failure down:
// which thread it was and the code the system gave its last failed call.

#include <cstdint>

namespace kavelin::platform {

// The calling thread's ID as the system numbers threads.
[[nodiscard]] std::uint32_t CurrentThreadId() noexcept;
// The code of the calling thread's last failed system call (GetLastError on
// Windows, errno on the host). Read it straight after the call that failed:
// any later call may replace it.
[[nodiscard]] std::uint32_t LastSystemError() noexcept;

}  // namespace kavelin::platform
