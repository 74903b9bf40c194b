#pragma once
// The processes waiting for the user's decision, in the order the watch
// queued them. Entry n is the n-th process queued since start-up, counted
// from 0; PendingLast, the index of the last one, only ever grows. The prompt
// presents entries by its own index and erases the queue when it has worked
// it off; the next process is queued after PendingLast all the same, so the
// slots below it read as empty entries.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "facts/program_image.h"
#include "notify/decision_recorder.h"
#include "platform/file_system.h"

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
  // With the PID it names the process: 0 when not known.
  std::uint64_t CreationTime = 0;
  // The parent's creation time, 0 when the parent is unknown. The prompt ends
  // a parent only while its PID still names the process of that time.
  std::uint64_t ParentCreationTime = 0;
  // The process that made it, where the trace of process starts told and it
  // is not the parent the process names; 0 and empty otherwise. CreatorPath
  // is "(n/a)" when that process had ended.
  std::uint32_t CreatorPid = 0;
  std::string CreatorPath;
  // The hold the prompt releases or ends; 0 when Kavelin does not hold it.
  std::uint64_t Hold = 0;
  // The MD5 texts the watch judged the program and its parent by, and the
  // SHA-256 of the same read; empty when not read. A rule made at the prompt
  // takes these, not a new read of a file that may have been replaced while
  // the prompt was open.
  std::string ImageHash;
  std::string ParentHash;
  std::string ImageSha256;
  std::string ParentSha256;
  // Whether the file at ImagePath was shown to be the program that runs;
  // anything but Shown (or NotRead) is said at the prompt.
  ImageProof Proof = ImageProof::NotRead;
  // The identity of the file hashed, when it could be had. What the prompt
  // shows of the program beyond what the watch read (its signature, its
  // icon) is read only while the file at ImagePath has it: a file put there
  // since is not described as the one judged.
  std::optional<platform::FileIdentity> ImageIdentity;
  // The same for the parent's file, when its hash was read and the file
  // stayed the same while it was.
  std::optional<platform::FileIdentity> ParentIdentity;
};

// What the record of the process's decision keeps of it.
[[nodiscard]] inline DecidedProcess RecordedFacts(const PendingProcess& process) noexcept {
  return {process.ImagePath,       process.CommandLine, process.ParentPath,  process.CompanyName,
          process.FileDescription, process.ImageHash,   process.ImageSha256, process.ParentHash};
}

class PendingQueue {
 public:
  // Places the process at PendingLast + 1 and returns that index.
  std::int32_t Enqueue(PendingProcess process);
  // Forgets every entry; PendingLast keeps its value.
  void Erase() noexcept;
  // Forgets the entries below index: the prompt has taken them. So the queue
  // holds only what still waits, however long the prompt stays open.
  void DropBefore(std::int32_t index) noexcept;

  // -1 before the first process is queued.
  [[nodiscard]] std::int32_t PendingLast() const noexcept { return pendingLast_; }
  // The queue's highest index: PendingLast, or -1 after an erase until the next process.
  [[nodiscard]] std::int32_t HighestIndex() const noexcept;
  // Entry index; an empty entry for a slot that holds none.
  [[nodiscard]] const PendingProcess& Entry(std::int32_t index) const noexcept;

 private:
  std::int32_t pendingLast_ = -1;
  // Only the entries from first_ on are kept: the erased slots below hold nothing.
  std::int32_t first_ = 0;
  std::deque<PendingProcess> entries_;
};

}  // namespace kavelin
