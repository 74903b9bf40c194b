/*
 * Gives the kernel thread id through the gettid system call and the last error as errno, each as
 * 32 bits.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/this_thread.h"

namespace kavelin::platform {

std::uint32_t CurrentThreadId() noexcept { return static_cast<std::uint32_t>(::syscall(SYS_gettid)); }

std::uint32_t LastSystemError() noexcept { return static_cast<std::uint32_t>(errno); }

}  // namespace kavelin::platform
