#pragma once
// The processes waiting for the user's decision, in the order the watch
// queued them. Entry n is the n-th process queued since start-up, counted
// from 0; PendingLast, the index of the last one, only ever grows. The prompt
// presents entries by its own index and erases the queue when it has worked
// it off; the next process is queued after PendingLast all the same, so the
// slots below it read as empty entries.

#include <cstdint>
#include <deque>
#include <string>

namespace kavelin {

struct PendingProcess {
  std::string ImagePath;
  std::string CommandLine;  // the text read, empty when unreadable, "(n/a)" when empty
  std::uint32_t Pid = 0;
  std::string ParentPath;       // or "(n/a)"
  std::int32_t ParentPid = 0;   // 0 or -1 when unknown
  std::int32_t FileSize = 0;    // of the image file, -1 when it cannot be measured
  std::string CompanyName;      // possibly empty
  std::string FileDescription;  // possibly empty
  // With the PID it names the process: 0 when not known. The prompt checks it
  // before ending a process, whose PID may have gone to another by then.
  std::uint64_t CreationTime = 0;
  // The MD5 texts the watch judged the program and its parent by; empty when
  // the file could not be read. A trust rule made at the prompt takes these,
  // not a new reading: the file on disk may have been swapped since.
  std::string ImageHash{};
  std::string ParentHash{};
};

class PendingQueue {
 public:
  // Places the process at PendingLast + 1 and returns that index.
  std::int32_t Enqueue(PendingProcess process);
  // Forgets every entry; PendingLast keeps its value.
  void Erase() noexcept;

  // Decimal text: "-1" before the first process is queued.
  [[nodiscard]] const std::string& PendingLast() const noexcept { return pendingLast_; }
  // The queue's highest index: PendingLast, or -1 after an erase until the next process.
  [[nodiscard]] std::int32_t HighestIndex() const noexcept;
  // Entry index; an empty entry for a slot that holds none.
  [[nodiscard]] const PendingProcess& Entry(std::int32_t index) const noexcept;

 private:
  std::string pendingLast_ = "-1";
  // Only the entries from first_ on are kept: the erased slots below hold nothing.
  std::int32_t first_ = 0;
  std::deque<PendingProcess> entries_;
};

}  // namespace kavelin
