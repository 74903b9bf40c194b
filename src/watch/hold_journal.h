#pragma once
// Hold.dat beside Kavelin.exe: the processes Kavelin holds suspended, kept
// on disk so that a Kavelin that ends abnormally (a crash, ended from outside)
// leaves no process stuck that the next start knows nothing of.
//
// The file is an array of 24-byte records, rewritten whole after every change
// of what is held. A record carries a mark and a checksum: a torn or damaged
// record is left out, never trusted to resume or end anything. Bytes past the
// last whole record are ignored. At most kMaxRecords are kept.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "watch/held_processes.h"

namespace kavelin {

inline constexpr std::size_t kHoldRecordSize = 24;
using HoldRecordBytes = std::array<std::byte, kHoldRecordSize>;

// Byte layout of one record, little-endian: the mark "KHLD", the PID, the
// creation time, the path hash, and an FNV-1a checksum of the 20 bytes before it.
struct HoldRecordLayout {
  static constexpr std::size_t kMark = 0;
  static constexpr std::size_t kPid = 4;
  static constexpr std::size_t kCreationTime = 8;
  static constexpr std::size_t kPathHash = 16;
  static constexpr std::size_t kChecksum = 20;
};
static_assert(HoldRecordLayout::kChecksum + 4 == kHoldRecordSize);

[[nodiscard]] HoldRecordBytes EncodeHoldRecord(const HeldProcess& process) noexcept;
// The process a record names; nothing for a torn or damaged record.
[[nodiscard]] std::optional<HeldProcess> DecodeHoldRecord(std::span<const std::byte, kHoldRecordSize> record) noexcept;

class HoldJournal {
 public:
  static constexpr std::size_t kMaxRecords = 4096;

  HoldJournal(platform::FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

  // Replaces what the journal holds. False when it could not be written; the
  // first failure after a write that worked is noted (the writer tries again
  // every second, and a file that stays locked needs telling once).
  [[nodiscard]] bool Write(const std::vector<HeldProcess>& held) noexcept;
  // The processes the journal names, damaged records left out.
  [[nodiscard]] std::vector<HeldProcess> Read() noexcept;

  [[nodiscard]] const std::string& Path() const noexcept { return path_; }

 private:
  // Writes the bytes; on failure what failed, with the system's code.
  [[nodiscard]] bool WriteBytes(const std::vector<std::byte>& bytes, const char*& failed,
                                std::uint32_t& error) noexcept;

  platform::FileSystem& files_;
  std::string path_;
  bool failing_ = false;  // the last write failed and was noted
};

}  // namespace kavelin
