#pragma once
// Failures Kavelin goes on without: a program it could not let go of, a
// journal, log, rule or settings write that did not reach the disk. Nobody is
// shown them, so each is written down for whoever looks into a frozen
// program or a missing record later. Any thread notes through one sink for
// the whole process, installed once at the start; until then, and in tests
// that install none, a note goes nowhere.

#include <cstdint>
#include <string_view>

namespace kavelin::diagnostics {

// One failure. Built in place at the failing call; nothing in it allocates,
// so noting never throws.
struct Event {
  std::string_view Source{};  // the part of Kavelin that failed: "hold", "journal", "log", ...
  std::string_view What{};    // what failed, in a few words
  std::string_view Path{};    // the file or program concerned; empty when none
  std::uint32_t Pid = 0;      // the process concerned; 0 when none
  std::uint32_t Tid = 0;      // the thread of that process concerned; 0 when none
  // The code the system gave the failed call (GetLastError); 0 when none.
  std::uint32_t SystemError = 0;
  // The status an NT call returned; 0 when none.
  std::int32_t Status = 0;
};

class Sink {
 public:
  virtual ~Sink() = default;
  // Called on the thread that failed, by several threads at once. Drops the
  // event when it cannot be written; never throws, never notes.
  virtual void Write(const Event& event) noexcept = 0;
};

// Sends every note from now on to sink; nullptr sends them nowhere again and
// returns once no note is being written to the old sink any more.
void Install(Sink* sink) noexcept;

// Installs a sink for as long as it lives.
class Installed {
 public:
  explicit Installed(Sink& sink) noexcept { Install(&sink); }
  ~Installed() { Install(nullptr); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

// Writes the event to the sink installed. A note made while the same thread
// is already writing one (a sink that failed and noted it) is dropped.
void Note(const Event& event) noexcept;

}  // namespace kavelin::diagnostics
