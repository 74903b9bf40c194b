#pragma once
// Other processes: the process table, the facts Kavelin reads from a live
// process, and holding, releasing and ending one. Every fact query that names
// a PID opens the process, does its one thing and closes it again. Holding,
// releasing and ending go through a ProcessHandle and the ThreadHandles it
// opens instead: a PID names whichever process has it now, and the system
// hands a freed PID to the next new process, so a decision about one process
// must never reach another.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kavelin::platform {

// An NTSTATUS as the NT layer returns it: negative values are failures.
using NtStatus = std::int32_t;

// Whether a program file is the one a process's image was mapped from.
enum class ImageMatch : std::uint8_t {
  Same,
  Different,
  Unknown,  // neither the system nor the image's headers could tell
};

// One entry of the process table.
struct ProcessEntry {
  std::uint32_t Pid = 0;
  std::uint32_t ParentPid = 0;  // as recorded when the process was created
  // 100 ns units since 1601 (FILETIME); a PID plus this names one process.
  // 0 while it is not known (Wine reports it only once the process has started).
  std::uint64_t CreationTime = 0;
};

// One thread of another process, opened once and kept open while Kavelin
// has a part in its suspend count. Its thread ID is not given to another
// thread while this is open.
class ThreadHandle {
 public:
  virtual ~ThreadHandle() = default;
  [[nodiscard]] virtual std::uint32_t Tid() const noexcept = 0;
  // The system counts suspends per thread: a thread runs only while its count
  // is 0, and anyone who may suspend it may also resume it. These raise or
  // lower the count by one and give the count before the call; a resume at 0
  // changes nothing. False when the system refused (the thread has ended, its
  // count is at the system's limit, or Kavelin may not).
  [[nodiscard]] virtual bool Suspend(std::uint32_t& previousCount) noexcept = 0;
  [[nodiscard]] virtual bool Resume(std::uint32_t& previousCount) noexcept = 0;
  // The count now; where the system cannot be asked for it, a suspend
  // followed by a resume tells it.
  [[nodiscard]] virtual bool SuspendCount(std::uint32_t& count) noexcept = 0;
  [[nodiscard]] virtual bool Ended() noexcept = 0;
};

// One process, opened once and kept open from the hold to the release or the
// end. Whatever happens to its PID meanwhile, this names the same process.
class ProcessHandle {
 public:
  virtual ~ProcessHandle() = default;
  [[nodiscard]] virtual std::uint32_t Pid() const noexcept = 0;
  // Its creation time, asked of the process itself; false when not known yet.
  [[nodiscard]] virtual bool CreationTime(std::uint64_t& creationTime) noexcept = 0;
  // Opens every thread the process has now, each for suspending and
  // resuming. A thread that cannot be opened so (its own access rules keep
  // Kavelin out) is left out and walked past, and allOpened is false then: a
  // thread of it runs out of Kavelin's reach. False, and threads untouched,
  // when the threads cannot be listed at all.
  [[nodiscard]] virtual bool OpenThreads(std::vector<std::unique_ptr<ThreadHandle>>& threads,
                                         bool& allOpened) noexcept = 0;
  // Ends the process with the exit code. True when it has ended: also when it
  // had ended already; false when the system refused.
  [[nodiscard]] virtual bool Terminate(std::uint32_t exitCode) noexcept = 0;
  // Asks the system to end the process and returns at once. True when the
  // system took the request (no code of the process runs after it, though
  // the process may take a while to be gone) or it had ended already.
  [[nodiscard]] virtual bool RequestEnd(std::uint32_t exitCode) noexcept = 0;
  [[nodiscard]] virtual bool Ended() noexcept = 0;
};

class Processes {
 public:
  virtual ~Processes() = default;

  [[nodiscard]] virtual std::uint32_t CurrentProcessId() noexcept = 0;
  // Now, by the clock and in the units of creation times.
  [[nodiscard]] virtual std::uint64_t CurrentTime() noexcept = 0;

  // Every process running now, in the system's order, the idle process
  // (PID 0) included. entries is untouched on failure.
  [[nodiscard]] virtual bool ListProcesses(std::vector<ProcessEntry>& entries) noexcept = 0;

  // Asks the process's basic information. False when the process cannot be
  // opened; otherwise status is the query's status and, when that is a
  // success, parentPid the PID recorded as its creator.
  [[nodiscard]] virtual bool QueryParentPid(std::uint32_t pid, NtStatus& status, std::uint32_t& parentPid) noexcept = 0;

  // The process's creation time, asked of the process itself: also known
  // while the process table does not show it yet. False when the process
  // cannot be opened; creationTime is untouched then.
  [[nodiscard]] virtual bool QueryCreationTime(std::uint32_t pid, std::uint64_t& creationTime) noexcept = 0;

  // The Win32 path of the program file, from the process's image name. Known
  // from the moment the process is created, also while it is still suspended.
  [[nodiscard]] virtual bool QueryImageName(std::uint32_t pid, std::string& path) noexcept = 0;
  // The path of the main module, from the process's loader data, which only
  // exists once the process has begun to run.
  [[nodiscard]] virtual bool QueryMainModulePath(std::uint32_t pid, std::string& path) noexcept = 0;

  // The command line the process was started with, read from its own process
  // parameters. False when the process cannot be opened or read.
  [[nodiscard]] virtual bool ReadCommandLine(std::uint32_t pid, std::string& commandLine) noexcept = 0;

  // Whether file (opened by FileSystem::OpenProgramFile) is the file the
  // process's image was mapped from. A file renamed aside and another put at
  // its name, or a file rewritten through a handle kept open since before the
  // image was mapped, is not. The system is asked where it can answer
  // (Windows 8 on); elsewhere the image's headers in the process's memory
  // are compared with the file's (see SameImageHeaders).
  [[nodiscard]] virtual ImageMatch MatchImage(std::uint32_t pid, File& file) noexcept = 0;

  // Opens the process that has the PID now, to hold, release or end it;
  // nullptr when it cannot be opened for that (protected, another user's
  // without the debug privilege, or ended).
  [[nodiscard]] virtual std::unique_ptr<ProcessHandle> Open(std::uint32_t pid) noexcept = 0;
};

}  // namespace kavelin::platform
