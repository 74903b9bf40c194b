#pragma once
// What keeps a held process from freezing Kavelin for good. A window call of
// Kavelin's can wait for a thread of another process (a message it must
// answer, a lock of the window system it holds). When that process is one
// Kavelin holds, the window thread would wait for ever, and with it the
// prompt that could release the process.
//
// The window thread beats whenever it takes the watch's decisions, which it
// does each time the watch's side wakes it; the relief's own thread (beside
// the watch thread, see WatchThread) asks for a wake-up at least every
// kBeatRequestMs while processes are held. When no beat has come for kStallMs
// while processes are held, the relief's thread lets every held process run
// for kLetGoMs, so that whatever the window thread waits for is let go, and
// then holds them again. It does so at most once per kStallMs while the stall
// lasts. Neither the relief's thread nor the watch thread ever waits for the
// window thread, so new processes are held and judged all along.
//
// Where the system tells what the window thread waits on (ThreadWaits: Wait
// Chain Traversal on Windows), only the held processes along that chain are
// let run: a window thread held up by a program Kavelin does not hold (a hung
// window of another program, the taskbar) lets none run, so that no program
// can free every held one by stalling Kavelin. Where the system does not
// tell (Wine), every held process is let run, as Kavelin cannot know which
// one the window thread waits on. A call that needs a service or COM server
// not yet running waits on the service manager or a service host while it
// starts that program, which the watch holds: a window thread waiting on one
// of them (SystemStarters) also lets run the held programs it started.
//
// A window thread that waits on a file (FileWaits) is not helped by letting
// held programs run: whatever holds the file up is not one of them (a held
// program has run none of its own code, or only during an earlier relief),
// and a program that can keep a file from Kavelin must not thereby let every
// held program run. While the window thread waits on a file, held programs
// stay held however long the silence lasts.
//
// A stall is written to the diagnostics when it begins and when the window
// thread answers again, with how many times held processes were let go; once
// it has ended, the window thread takes how long it lasted to tell the user.

#include <atomic>
#include <cstdint>
#include <vector>

#include "common/file_waits.h"
#include "platform/thread_waits.h"
#include "watch/held_processes.h"
#include "watch/system_starters.h"

namespace kavelin {

// What the window thread waits on, where the system tells it.
struct WindowThreadWaits {
  platform::ThreadWaits* Waits = nullptr;
  std::uint32_t ThreadId = 0;
  // Tells the system's processes that start programs for others; none when not given.
  SystemStarters* Starters = nullptr;
};

class StallRelief {
 public:
  static constexpr std::uint64_t kBeatRequestMs = 200;
  static constexpr std::uint64_t kStallMs = 1000;
  static constexpr std::uint64_t kLetGoMs = 100;

  // windowFiles, when given, says whether the window thread waits on a file.
  explicit StallRelief(HeldProcesses& held, const FileWaits* windowFiles = nullptr,
                       WindowThreadWaits windowWaits = {}) noexcept
      : held_(held), windowFiles_(windowFiles), windowWaits_(windowWaits) {}

  // Window thread: it is answering.
  void Beat(std::uint64_t nowMs) noexcept { lastBeat_.store(nowMs, std::memory_order_relaxed); }

  // The relief's thread, every few milliseconds. True when the window thread
  // should be asked to beat.
  [[nodiscard]] bool Check(std::uint64_t nowMs) noexcept;
  // The relief's thread: the milliseconds until Check has something to do; 0 when never.
  [[nodiscard]] std::uint64_t DueInMs(std::uint64_t nowMs) const noexcept;

  // Read from any thread.
  [[nodiscard]] int Reliefs() const noexcept { return reliefs_.load(std::memory_order_relaxed); }
  [[nodiscard]] bool LettingGo() const noexcept { return lettingGo_.load(std::memory_order_relaxed); }
  // Window thread: how long the longest stall that has ended since the last
  // call, and for which held programs were let run, lasted, in milliseconds;
  // 0 when none has.
  [[nodiscard]] std::uint64_t TakeEndedStall() noexcept { return endedStallMs_.exchange(0); }

 private:
  void NoteStallEnded(std::uint64_t nowMs) noexcept;
  // Lets run what the window thread is known to wait on, or every held
  // process when that cannot be known; false when nothing was let run.
  bool LetGoWhatTheWindowThreadWaitsOn() noexcept;
  // Adds to letRun the held processes that a starter among waitedOn started:
  // their recorded parent is that starter, and it was made before them.
  void AddStartedByStartersAmong(const std::vector<std::uint32_t>& waitedOn, std::vector<std::uint32_t>& letRun);

  HeldProcesses& held_;
  const FileWaits* windowFiles_;
  WindowThreadWaits windowWaits_;
  std::atomic<std::uint64_t> lastBeat_{0};
  bool holding_ = false;  // processes were held at the last check
  std::atomic<bool> lettingGo_{false};
  std::uint64_t letGoAt_ = 0;
  std::uint64_t lastRelief_ = 0;
  std::uint64_t lastRequest_ = 0;
  std::atomic<int> reliefs_{0};
  bool stalled_ = false;          // silent for kStallMs since stallSince_
  bool fileWaitNoted_ = false;    // this stall found the window thread waiting on a file
  bool unheldWaitNoted_ = false;  // this stall found it waiting on no held process
  int stallReliefs_ = 0;          // reliefs since the window thread last answered
  std::uint64_t stallSince_ = 0;  // its last answer before the stall
  std::atomic<std::uint64_t> endedStallMs_{0};
};

}  // namespace kavelin
