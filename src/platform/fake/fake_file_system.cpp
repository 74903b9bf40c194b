/*
 * An in-memory FileSystem. Files are shared nodes in a map keyed by a lowercased path with
 * trailing backslashes trimmed; folders and links are sets of such keys. FakeFile handles hold a
 * pointer to their node, so they keep working on it even after the path is moved or replaced. One
 * mutex guards the maps and every node, and each change stamps its times and USN from a shared
 * counting clock. Opens pass the block gate first, then the FailWhen predicate, and only then take
 * the lock.
 */
#include "platform/fake/fake_file_system.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kavelin::platform::fake {

// A handle on one node. Every call locks the owner's mutex, and WriteAt and Resize refuse when the
// handle was opened for reading only.
class FakeFile final : public File {
 public:
  FakeFile(FakeFileSystem& owner, std::string path, std::shared_ptr<FakeFileSystem::Node> node, bool writable)
      : owner_(owner), path_(std::move(path)), node_(std::move(node)), writable_(writable) {}

  bool Size(std::uint64_t& size) noexcept override {
    const std::lock_guard lock(owner_.mutex_);
    size = node_->Data.size();
    return true;
  }
  // IdentifyFails is checked before the lock is taken. Otherwise every file reports the same fixed
  // volume serial and its node Id as the low file ID. On a volume without a journal it reports a
  // zero USN with HasUsn false.
  bool Identify(FileIdentity& identity) noexcept override {
    if (owner_.IdentifyFails) return false;
    const std::lock_guard lock(owner_.mutex_);
    identity.VolumeSerial = 0x1234ABCD;
    identity.FileIdHigh = 0;
    identity.FileIdLow = node_->Id;
    identity.Size = node_->Data.size();
    identity.LastWriteTime = node_->LastWriteTime;
    identity.ChangeTime = node_->ChangeTime;
    identity.HasUsn = !owner_.KeepsNoJournal;
    identity.Usn = identity.HasUsn ? node_->Usn : 0;
    return true;
  }
  bool ReadAt(std::uint64_t offset, std::span<std::byte> buffer, std::size_t& bytesRead) noexcept override {
    // The counter goes up before the failure check, so failed reads are counted too.
    ++owner_.ReadCalls;
    if (owner_.Fails(FileOperation::Read, path_)) return false;
    const std::lock_guard lock(owner_.mutex_);
    const auto& data = node_->Data;
    // Clamping the offset to the size makes a read at or past the end return true with zero bytes:
    // offset 10 on 4 bytes gives start 4 and count 0.
    const std::size_t start = static_cast<std::size_t>(std::min<std::uint64_t>(offset, data.size()));
    const std::size_t count = std::min(buffer.size(), data.size() - start);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(start), count, buffer.begin());
    bytesRead = count;
    return true;
  }
  bool WriteAt(std::uint64_t offset, std::span<const std::byte> data) noexcept override {
    if (!writable_ || owner_.Fails(FileOperation::Write, path_)) return false;
    const std::lock_guard lock(owner_.mutex_);
    auto& bytes = node_->Data;
    // A write past the end first grows the data and zero-fills any gap: 2 bytes at offset 6 of a
    // 4-byte file leave size 8, with bytes 4 and 5 zero.
    if (bytes.size() < offset + data.size()) bytes.resize(static_cast<std::size_t>(offset + data.size()));
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    Touch();
    return true;
  }
  bool Resize(std::uint64_t size) noexcept override {
    if (!writable_ || owner_.Fails(FileOperation::Resize, path_)) return false;
    const std::lock_guard lock(owner_.mutex_);
    node_->Data.resize(static_cast<std::size_t>(size));
    Touch();
    return true;
  }

 private:
  // All three stamps take one tick, so after a write they are equal and larger than any earlier
  // stamp.
  void Touch() noexcept { node_->LastWriteTime = node_->ChangeTime = node_->Usn = owner_.Tick(); }

  FakeFileSystem& owner_;
  std::string path_;
  // The node is shared with the map entry, so it outlives a move of its path, or its replacement
  // by PutFile, while this handle is open.
  std::shared_ptr<FakeFileSystem::Node> node_;
  bool writable_;
};

std::string FakeFileSystem::Key(const std::string& path) {
  std::string key = path;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  while (key.size() > 3 && key.back() == '\\') key.pop_back();
  return key;
}

std::unique_ptr<File> FakeFileSystem::Open(const std::string& path, FileAccess access, FileCreation creation) noexcept {
  try {
    const std::string key = Key(path);
    // The gate runs before the failure check and the lock, so a blocked open only fails or
    // succeeds after UnblockOpens.
    WaitWhileBlocked(key);
    if (Fails(FileOperation::Open, path)) return nullptr;
    const std::lock_guard lock(mutex_);
    // A folder cannot be opened as a file.
    if (directories_.count(key)) return nullptr;
    const bool writable = access != FileAccess::Read;
    auto it = files_.find(key);
    if (it == files_.end()) {
      // Any creation mode other than OpenExisting turns a missing path into a new empty node with
      // a fresh ID.
      if (creation == FileCreation::OpenExisting) return nullptr;
      it = files_.emplace(key, NewNode()).first;
    } else {
      // Read-only is checked only for existing files and only for write access, so a read open of
      // a read-only file succeeds.
      if (writable && (it->second->Attributes & kAttributeReadOnly)) return nullptr;  // access denied
      if (creation == FileCreation::CreateAlways) {
        // CreateAlways empties an existing file and restamps it; the other modes leave its
        // contents alone.
        it->second->Data.clear();
        it->second->LastWriteTime = it->second->ChangeTime = it->second->Usn = Tick();
      }
    }
    // The handle keeps the path as the caller gave it, and that is what FailWhen later sees for
    // its reads and writes.
    return std::make_unique<FakeFile>(*this, path, it->second, writable);
  } catch (...) {
    return nullptr;
  }
}

ProgramFileOpen FakeFileSystem::OpenProgramFile(const std::string& path, std::unique_ptr<File>& file) noexcept {
  // The path is matched exactly as given, not by key, so a path differing in case or trailing
  // backslash is not refused here.
  if (OpenForWriting.count(path) != 0) return ProgramFileOpen::OpenForWriting;
  file = Open(path, FileAccess::Read, FileCreation::OpenExisting);
  return file ? ProgramFileOpen::Opened : ProgramFileOpen::Failed;
}

bool FakeFileSystem::PathExists(const std::string& path) noexcept {
  const std::string key = Key(path);
  const std::lock_guard lock(mutex_);
  return files_.count(key) != 0 || directories_.count(key) != 0;
}

bool FakeFileSystem::GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept {
  const std::string key = Key(path);
  const std::lock_guard lock(mutex_);
  // The link bit is added to a folder or a file alike, but a link on a path that has neither still
  // gives false.
  const std::uint32_t link = links_.count(key) != 0 ? kAttributeReparsePoint : 0;
  if (directories_.count(key)) {
    attributes = kAttributeDirectory | link;
    return true;
  }
  const auto it = files_.find(key);
  if (it == files_.end()) return false;
  attributes = it->second->Attributes | link;
  return true;
}

void FakeFileSystem::MakeLink(const std::string& path) {
  const std::lock_guard lock(mutex_);
  links_.insert(Key(path));
}

bool FakeFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) noexcept {
  if (Fails(FileOperation::SetAttributes, path)) return false;
  const std::lock_guard lock(mutex_);
  const auto it = files_.find(Key(path));
  // For a folder the call succeeds without storing anything.
  if (it == files_.end()) return directories_.count(Key(path)) != 0;
  // The directory bit is dropped, so GetAttributes never reports a file as a folder.
  it->second->Attributes = attributes & ~kAttributeDirectory;
  return true;
}

bool FakeFileSystem::MakeDirectory(const std::string& path) noexcept {
  try {
    // Any file or folder already at the path makes this fail; the parent folder need not exist.
    if (Fails(FileOperation::MakeDirectory, path) || PathExists(path)) return false;
    const std::lock_guard lock(mutex_);
    directories_.insert(Key(path));
    return true;
  } catch (...) {
    return false;
  }
}

bool FakeFileSystem::RemoveEmptyDirectory(const std::string& path) noexcept {
  const std::string key = Key(path);
  if (Fails(FileOperation::RemoveDirectory, path)) return false;
  const std::lock_guard lock(mutex_);
  if (!directories_.count(key)) return false;
  // Everything inside the folder has a key beginning with the folder's key plus a backslash: for
  // "c:\a" the prefix "c:\a\" matches "c:\a\f" but not "c:\ab".
  const std::string prefix = key + "\\";
  const auto startsWithPrefix = [&](const std::string& other) { return other.rfind(prefix, 0) == 0; };
  if (std::any_of(files_.begin(), files_.end(), [&](const auto& entry) { return startsWithPrefix(entry.first); }) ||
      std::any_of(directories_.begin(), directories_.end(), startsWithPrefix)) {
    return false;
  }
  directories_.erase(key);
  return true;
}

bool FakeFileSystem::MoveReplacing(const std::string& from, const std::string& to) noexcept {
  // Only the source path is offered to FailWhen.
  if (Fails(FileOperation::Move, from)) return false;
  try {
    const std::lock_guard lock(mutex_);
    const auto it = files_.find(Key(from));
    if (it == files_.end() || directories_.count(Key(to)) != 0) return false;
    // The node moves whole, keeping its ID, times and USN. Any file already at the destination is
    // replaced, while handles open on either node keep theirs.
    auto node = it->second;
    files_.erase(it);
    files_[Key(to)] = std::move(node);
    return true;
  } catch (...) {
    return false;
  }
}

std::shared_ptr<FakeFileSystem::Node> FakeFileSystem::NewNode() {
  auto node = std::make_shared<Node>();
  // One tick supplies both the ID and the stamps, so IDs are unique and rise in order of creation.
  node->Id = node->LastWriteTime = node->ChangeTime = node->Usn = Tick();
  return node;
}

void FakeFileSystem::SetLastWriteTime(const std::string& path, std::uint64_t time) {
  const std::lock_guard lock(mutex_);
  const auto it = files_.find(Key(path));
  if (it == files_.end()) return;
  it->second->LastWriteTime = time;
  // Change time and USN share one new tick, while the last-write time takes the caller's value.
  it->second->ChangeTime = it->second->Usn = Tick();
}

void FakeFileSystem::SetTimes(const std::string& path, std::uint64_t lastWriteTime, std::uint64_t changeTime) {
  const auto it = files_.find(Key(path));
  if (it == files_.end()) return;
  it->second->LastWriteTime = lastWriteTime;
  it->second->ChangeTime = changeTime;
  it->second->Usn = Tick();
}

void FakeFileSystem::PutFile(const std::string& path, std::string_view bytes, std::uint32_t attributes) {
  // Any file at the path is replaced by a new node with a new ID; handles opened on the old node
  // keep it.
  auto node = NewNode();
  node->Data.resize(bytes.size());
  // The empty check keeps memcpy from being given the pointer of an empty view.
  if (!bytes.empty()) std::memcpy(node->Data.data(), bytes.data(), bytes.size());
  node->Attributes = attributes;
  const std::lock_guard lock(mutex_);
  files_[Key(path)] = std::move(node);
}

bool FakeFileSystem::HasFile(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  return files_.count(Key(path)) != 0;
}

bool FakeFileSystem::HasDirectory(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  return directories_.count(Key(path)) != 0;
}

std::string FakeFileSystem::Contents(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  const auto it = files_.find(Key(path));
  if (it == files_.end()) return {};
  // The bytes come back unchanged as chars.
  return std::string(reinterpret_cast<const char*>(it->second->Data.data()), it->second->Data.size());
}

void FakeFileSystem::BlockOpens(const std::string& path) {
  const std::lock_guard lock(mutex_);
  blocked_.insert(Key(path));
}

void FakeFileSystem::UnblockOpens(const std::string& path) {
  {
    const std::lock_guard lock(mutex_);
    blocked_.erase(Key(path));
  }
  // Waiting opens recheck blocked_ under the lock when they wake, so notifying after the lock is
  // released is enough.
  blockChanged_.notify_all();
}

bool FakeFileSystem::WaitForBlockedOpen(const std::string& path, std::chrono::milliseconds timeout) {
  const std::string key = Key(path);
  std::unique_lock lock(mutex_);
  // The predicate holds at once if an open is already waiting. WaitWhileBlocked notifies after
  // raising the count, which wakes this wait.
  return blockChanged_.wait_for(lock, timeout, [&] { return waiting_[key] > 0; });
}

void FakeFileSystem::WaitWhileBlocked(const std::string& key) {
  std::unique_lock lock(mutex_);
  if (!blocked_.count(key)) return;
  // Raising the count and notifying lets WaitForBlockedOpen see this open. The wait then releases
  // the mutex, so other operations go on meanwhile.
  ++waiting_[key];
  blockChanged_.notify_all();
  blockChanged_.wait(lock, [&] { return !blocked_.count(key); });
  // The count falls only after the block is lifted, so it is the number of opens still held at the
  // gate.
  --waiting_[key];
}

}  // namespace kavelin::platform::fake
