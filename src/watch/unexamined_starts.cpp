// The starts the trace told of and the watch did not examine: each is
// recorded once, as a process that ran unexamined.
#include <string>
#include <utility>

#include "common/diagnostics.h"
#include "watch/image_path.h"
#include "watch/process_facts.h"
#include "watch/process_watch.h"

namespace kavelin {
namespace {

// Records still reading their file, at most; past that a start is only noted.
constexpr std::size_t kMostUnexamined = 4096;

}  // namespace

bool ProcessWatch::Tracing() const noexcept { return services_.Trace != nullptr && services_.Trace->Running(); }

void ProcessWatch::TakeTraced(std::uint64_t nowMs) {
  if (Tracing()) {
    services_.Trace->Take(traced_);
    starts_.Traced(traced_);
    traced_.clear();
    for (const ProcessStartEvent& start : starts_.Settle(running_, listedAt_)) BeginUnexamined(start, nowMs);
  }
  for (auto record = unexamined_.begin(); record != unexamined_.end();) {
    record = HandOnUnexamined(*record, nowMs) ? unexamined_.erase(record) : record + 1;
  }
}

std::string ProcessWatch::PathOfOlder(std::uint32_t pid, std::uint64_t childCreated) {
  std::uint64_t created = 0;
  if (pid == 0 || childCreated == 0 || !services_.Processes.QueryCreationTime(pid, created) || created > childCreated) {
    return std::string(kNotAvailable);  // ended, and its PID may name a newer process by now
  }
  return GetProcessImagePath(services_.Processes, services_.Paths, pid);
}

void ProcessWatch::BeginUnexamined(const ProcessStartEvent& start, std::uint64_t nowMs) {
  // What Kavelin started itself runs unexamined by design.
  if (services_.Children.StartedByKavelin(start.Pid, start.CreationTime)) return;
  std::string path;
  if (start.ImageName.empty()) {
    path = std::string(kNotAvailable);
  } else if (services_.Trace->Win32Path(start.ImageName, path)) {
    path = NormalizeImagePath(services_.Paths, path);
  } else {
    path = start.ImageName;  // a device without a drive: named as the kernel names it
  }
  if (unexamined_.size() >= kMostUnexamined) {
    diagnostics::Note({.Source = "watch",
                       .What = "a process ran unexamined; too many to record at once",
                       .Path = path,
                       .Pid = start.Pid});
    return;
  }
  Unexamined record;
  WatchDecision& decision = record.Decision;
  decision.What = WatchDecision::Kind::Unexamined;
  decision.Time = services_.Clock.LocalTime();
  PendingProcess& entry = decision.Process;
  entry.ImagePath = path;
  entry.Pid = start.Pid;
  entry.CreationTime = start.CreationTime;
  // It has ended: its command line went with it, and its PID may name another process.
  entry.CommandLine = std::string(kNotAvailable);
  entry.ParentPid = static_cast<std::int32_t>(start.ParentPid);
  entry.ParentPath = PathOfOlder(start.ParentPid, start.CreationTime);
  if (start.CreatorPid != start.ParentPid) {
    entry.CreatorPid = start.CreatorPid;
    entry.CreatorPath = PathOfOlder(start.CreatorPid, start.CreationTime);
  }
  if (path != kNotAvailable) {
    // Its file, while it is still there: hashed and described on a worker.
    FileReadRequest request;
    request.Pid = start.Pid;
    request.ProgramPath = path;
    request.HashAsFound = true;
    Ask(record.File, std::move(request), nowMs);
  }
  unexamined_.push_back(std::move(record));
}

bool ProcessWatch::HandOnUnexamined(Unexamined& record, std::uint64_t nowMs) {
  PendingProcess& entry = record.Decision.Process;
  if (record.File.Reading || record.File.Read) {
    Examination exam;  // what a read given up is noted with
    exam.Process.Pid = entry.Pid;
    exam.Path = entry.ImagePath;
    if (!Collect(record.File, exam, nowMs)) return false;
    const FileReadAnswer& read = *record.File.Read;
    entry.ImageHash = read.Program.Hashes.Md5;
    entry.ImageSha256 = read.Program.Hashes.Sha256;
    entry.CompanyName = read.CompanyName;
    entry.FileDescription = read.FileDescription;
    record.File = FileAsk{};
    if (!entry.ImageHash.empty()) {
      // The log keeps no hash; Diagnostics.txt does, for whoever looks into it.
      const std::string hashed = entry.ImagePath + "  MD5 " + entry.ImageHash;
      diagnostics::Note({.Source = "watch",
                         .What = "a process started and ended between two looks; it ran unexamined",
                         .Path = hashed,
                         .Pid = entry.Pid});
    }
  }
  return services_.Sink.Decided(record.Decision);
}

}  // namespace kavelin
