#pragma once
// An in-memory file system for host tests: Windows semantics where Kavelin
// relies on them (paths match without regard to case, a read-only file cannot
// be opened for writing, a folder is removed only when empty), plus switches
// that make single operations fail, and opens of a path that do not return
// until the test lets them, as an open does when another program holds an
// oplock on the file and never acknowledges its break.
//
// Safe to use from several threads at once: every operation takes one lock,
// which a blocked open lets go of while it waits. FailWhen and IdentifyFails
// are set while no other thread uses the fake.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kavelin::platform::fake {

enum class FileOperation { Open, Read, Write, Resize, SetAttributes, MakeDirectory, RemoveDirectory, Move };

class FakeFileSystem final : public FileSystem {
 public:
  struct Node {
    std::vector<std::byte> Data;
    std::uint32_t Attributes = 0;
    std::uint64_t Id = 0;             // the file ID, new for every file made
    std::uint64_t LastWriteTime = 0;  // set by every write, or by SetLastWriteTime
    std::uint64_t ChangeTime = 0;     // moves with every write and time change, or set by SetTimes
    std::uint64_t Usn = 0;            // raised by every change, times set included
  };

  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileCreation creation) noexcept override;
  ProgramFileOpen OpenProgramFile(const std::string& path, std::unique_ptr<File>& file) noexcept override;
  bool PathExists(const std::string& path) noexcept override;
  bool GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept override;
  bool SetAttributes(const std::string& path, std::uint32_t attributes) noexcept override;
  bool MakeDirectory(const std::string& path) noexcept override;
  bool RemoveEmptyDirectory(const std::string& path) noexcept override;
  bool MoveReplacing(const std::string& from, const std::string& to) noexcept override;

  // Test set-up and inspection.
  void PutFile(const std::string& path, std::string_view bytes, std::uint32_t attributes = 0);
  [[nodiscard]] bool HasFile(const std::string& path) const;
  [[nodiscard]] std::string Contents(const std::string& path) const;  // empty when missing
  [[nodiscard]] bool HasDirectory(const std::string& path) const;
  // Sets a file's last-write time, as a program may; its change time moves all the same.
  void SetLastWriteTime(const std::string& path, std::uint64_t time);
  // Sets both times, as SetFileInformationByHandle(FileBasicInfo) can; only
  // the update sequence number still moves.
  void SetTimes(const std::string& path, std::uint64_t lastWriteTime, std::uint64_t changeTime);
  // Makes a folder or file that exists a link to somewhere else: its
  // attributes carry kAttributeReparsePoint.
  void MakeLink(const std::string& path);
  // Files another program holds open for writing (by path as given): OpenProgramFile refuses them.
  std::set<std::string> OpenForWriting;
  // Makes Identify fail for every file.
  bool IdentifyFails = false;
  // A volume without a change journal (FAT, a share): Identify gives no
  // update sequence number.
  bool KeepsNoJournal = false;

  // Makes an operation fail while the predicate says so.
  std::function<bool(FileOperation, const std::string& path)> FailWhen;

  // How many reads went through open files; the watch's hot path counts them.
  std::atomic<std::size_t> ReadCalls = 0;

  // From BlockOpens until UnblockOpens, every Open of path waits (on whatever
  // thread it runs) before doing anything; UnblockOpens lets the waiting ones go on.
  void BlockOpens(const std::string& path);
  void UnblockOpens(const std::string& path);
  // Waits until an Open of path is waiting on a block; false when none came within timeout.
  [[nodiscard]] bool WaitForBlockedOpen(const std::string& path, std::chrono::milliseconds timeout);

 private:
  friend class FakeFile;
  static std::string Key(const std::string& path);
  bool Fails(FileOperation operation, const std::string& path) const { return FailWhen && FailWhen(operation, path); }
  void WaitWhileBlocked(const std::string& key);

  // The file system's own clock: every file made or changed takes its next tick.
  std::uint64_t Tick() noexcept { return ++clock_; }
  std::shared_ptr<Node> NewNode();

  // Guards everything below and the contents of every node.
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Node>> files_;
  std::atomic<std::uint64_t> clock_ = 0;
  std::set<std::string> directories_;
  std::set<std::string> links_;
  // Keys whose opens wait, and how many opens wait on each.
  std::set<std::string> blocked_;
  std::map<std::string, int> waiting_;
  std::condition_variable blockChanged_;
};

}  // namespace kavelin::platform::fake
