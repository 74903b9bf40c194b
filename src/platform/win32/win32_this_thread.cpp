/*
 * Gives the calling thread's id and its last Win32 error code as the platform's plain values.
 */
#include <windows.h>

#include "platform/this_thread.h"

namespace kavelin::platform {

std::uint32_t CurrentThreadId() noexcept { return ::GetCurrentThreadId(); }

std::uint32_t LastSystemError() noexcept { return ::GetLastError(); }

}  // namespace kavelin::platform
