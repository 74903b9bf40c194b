/*
 * Turns held processes into fixed 24-byte records, each ending in an FNV-1a checksum of the bytes
 * before it, and keeps the whole set in one file. Write encodes the set, and WriteBytes puts it at
 * offset 0 and then sets the file's length. Read takes back only whole records whose mark and
 * checksum agree, keeping one per PID. A failed write is noted only when the write before it
 * worked, through failing_.
 */
#include "watch/hold_journal.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "platform/this_thread.h"

namespace kavelin {
namespace {

constexpr std::array<std::byte, 4> kMark{std::byte{'K'}, std::byte{'H'}, std::byte{'L'}, std::byte{'D'}};

// Least significant byte first, filling the whole span and dropping higher bytes: 0x0102 into four
// bytes gives 02 01 00 00.
void PutLittleEndian(std::span<std::byte> to, std::uint64_t value) noexcept {
  for (std::byte& b : to) {
    b = static_cast<std::byte>(value & 0xFF);
    value >>= 8;
  }
}

// Walks from the last byte down, so the first byte ends up least significant, which undoes
// PutLittleEndian.
std::uint64_t GetLittleEndian(std::span<const std::byte> from) noexcept {
  std::uint64_t value = 0;
  for (std::size_t i = from.size(); i-- > 0;) value = (value << 8) | std::to_integer<std::uint64_t>(from[i]);
  return value;
}

// The 32-bit FNV-1a offset basis and prime; the multiply wraps modulo 2^32.
std::uint32_t Fnv1a(std::span<const std::byte> bytes) noexcept {
  std::uint32_t hash = 2166136261u;
  for (const std::byte b : bytes) hash = (hash ^ std::to_integer<std::uint32_t>(b)) * 16777619u;
  return hash;
}

}  // namespace

HoldRecordBytes EncodeHoldRecord(const HeldProcess& process) noexcept {
  HoldRecordBytes record{};
  std::copy(kMark.begin(), kMark.end(), record.begin());
  const std::span bytes(record);
  PutLittleEndian(bytes.subspan(HoldRecordLayout::kPid, 4), process.Pid);
  PutLittleEndian(bytes.subspan(HoldRecordLayout::kCreationTime, 8), process.CreationTime);
  PutLittleEndian(bytes.subspan(HoldRecordLayout::kPathHash, 4), process.PathHash);
  // The checksum covers bytes 0 to 19, mark included, so damage anywhere in a record fails
  // decoding.
  PutLittleEndian(bytes.subspan(HoldRecordLayout::kChecksum, 4), Fnv1a(bytes.first(HoldRecordLayout::kChecksum)));
  return record;
}

std::optional<HeldProcess> DecodeHoldRecord(std::span<const std::byte, kHoldRecordSize> record) noexcept {
  // Bytes that do not begin with the mark are rejected before any checksum is computed.
  if (!std::equal(kMark.begin(), kMark.end(), record.begin())) return std::nullopt;
  if (GetLittleEndian(record.subspan(HoldRecordLayout::kChecksum, 4)) !=
      Fnv1a(record.first(HoldRecordLayout::kChecksum))) {
    return std::nullopt;
  }
  HeldProcess process;
  // Only four bytes are read, so the value fits 32 bits.
  process.Pid = static_cast<std::uint32_t>(GetLittleEndian(record.subspan(HoldRecordLayout::kPid, 4)));
  process.CreationTime = GetLittleEndian(record.subspan(HoldRecordLayout::kCreationTime, 8));
  process.PathHash = static_cast<std::uint32_t>(GetLittleEndian(record.subspan(HoldRecordLayout::kPathHash, 4)));
  return process;
}

bool HoldJournal::WriteBytes(const std::vector<std::byte>& bytes, const char*& failed, std::uint32_t& error) noexcept {
  // OpenAlways creates the file on the first write.
  const auto file = files_.Open(path_, platform::FileAccess::ReadWrite, platform::FileCreation::OpenAlways);
  if (!file) {
    error = platform::LastSystemError();
    failed = "opening the hold journal failed";
    return false;
  }
  // An empty set writes nothing, and the cut below leaves a file of zero length.
  const bool written = bytes.empty() || file->WriteAt(0, bytes);
  if (!written) {
    error = platform::LastSystemError();
    failed = "writing the hold journal failed";
  }
  // Cut after writing: a journal torn by a crash in between holds whole
  // records of the old or the new set, and damaged ones are left out.
  if (!file->Resize(written ? bytes.size() : 0) && written) {
    error = platform::LastSystemError();
    failed = "cutting the hold journal failed";
    return false;
  }
  return written;
}

bool HoldJournal::Write(const std::vector<HeldProcess>& held) noexcept {
  // Preset so that an exception from the vector below is noted as lack of memory.
  const char* failed = "no memory to write the hold journal";
  std::uint32_t error = 0;
  bool written = false;
  try {
    std::vector<std::byte> bytes;
    // Past kMaxRecords, only the first 4096 processes are written.
    const std::size_t count = std::min(held.size(), kMaxRecords);
    bytes.reserve(count * kHoldRecordSize);
    for (std::size_t i = 0; i < count; ++i) {
      const HoldRecordBytes record = EncodeHoldRecord(held[i]);
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    written = WriteBytes(bytes, failed, error);
  } catch (...) {
    // No memory for the bytes: the journal keeps the last set written, noted below.
  }
  // failing_ is cleared by every write that works, so the next failure is noted again.
  if (!written && !failing_) {
    diagnostics::Note({.Source = "journal", .What = failed, .Path = path_, .SystemError = error});
  }
  failing_ = !written;
  return written;
}

std::vector<HeldProcess> HoldJournal::Read() noexcept {
  std::vector<HeldProcess> held;
  try {
    const auto file = files_.Open(path_, platform::FileAccess::Read, platform::FileCreation::OpenExisting);
    std::uint64_t size = 0;
    // A missing file, or one whose size cannot be had, reads as nothing held.
    if (!file || !file->Size(size)) return held;
    // A trailing partial record is never read: a size of 50 gives a count of 2 and 48 bytes.
    const std::uint64_t count = std::min<std::uint64_t>(size / kHoldRecordSize, kMaxRecords);
    std::vector<std::byte> bytes(static_cast<std::size_t>(count * kHoldRecordSize));
    std::size_t got = 0;
    if (!file->ReadAt(0, bytes, got)) return held;
    // got may be short of the bytes asked for; only whole records within it are decoded.
    for (std::size_t at = 0; at + kHoldRecordSize <= got; at += kHoldRecordSize) {
      const auto process = DecodeHoldRecord(std::span(bytes).subspan(at).first<kHoldRecordSize>());
      if (process &&
          std::none_of(held.begin(), held.end(), [&](const HeldProcess& h) { return h.Pid == process->Pid; })) {
        held.push_back(*process);
      }
    }
  } catch (...) {
    // A failure part way through yields nothing rather than a partial set.
    held.clear();
  }
  return held;
}

}  // namespace kavelin
