#pragma once
// The bytes of a process-start event as the kernel's provider writes them,
// for the tests of what reads them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake/fake_process_trace.h"

namespace kavelin::test {

struct StartEventFields {
  std::uint32_t Pid = 0;
  std::uint64_t CreationTime = 0;
  std::uint32_t ParentPid = 0;
  std::u16string ImageName;
  std::uint32_t SessionId = 1;
  std::uint8_t SidSubAuthorities = 1;  // of the mandatory label, version 3 on
  bool Terminated = true;              // the name ends with a NUL
};

class EventBytes {
 public:
  template <typename Number>
  EventBytes& Put(Number value) {
    for (std::size_t i = 0; i < sizeof(Number); ++i) bytes_.push_back(static_cast<std::byte>(value >> (8 * i) & 0xFF));
    return *this;
  }
  EventBytes& PutName(const std::u16string& name, bool terminated) {
    for (const char16_t unit : name) Put(static_cast<std::uint16_t>(unit));
    if (terminated) Put(std::uint16_t{0});
    return *this;
  }
  [[nodiscard]] std::vector<std::byte> Take() { return std::move(bytes_); }

 private:
  std::vector<std::byte> bytes_;
};

// The event's own bytes in the layout of its version.
inline std::vector<std::byte> StartEventBytes(std::uint8_t version, const StartEventFields& f) {
  EventBytes bytes;
  if (version >= 3) {
    bytes.Put(f.Pid).Put(std::uint64_t{77}).Put(f.CreationTime).Put(f.ParentPid).Put(std::uint64_t{76});
    bytes.Put(f.SessionId).Put(std::uint32_t{0}).Put(std::uint32_t{1}).Put(std::uint32_t{0});
    // S-1-16-8192 (medium), with as many sub-authorities as asked.
    bytes.Put(std::uint8_t{1}).Put(f.SidSubAuthorities);
    for (int i = 0; i < 5; ++i) bytes.Put(std::uint8_t{0});
    bytes.Put(std::uint8_t{16});
    for (std::uint8_t i = 0; i < f.SidSubAuthorities; ++i) bytes.Put(std::uint32_t{8192});
  } else {
    bytes.Put(f.Pid).Put(f.CreationTime).Put(f.ParentPid).Put(f.SessionId);
    if (version >= 1) bytes.Put(std::uint32_t{0});  // flags
  }
  bytes.PutName(f.ImageName, f.Terminated);
  if (version >= 1) bytes.Put(std::uint32_t{0x1234}).Put(std::uint32_t{0x5678}).PutName(u"", true).PutName(u"", true);
  return bytes.Take();
}

// A start as the fake trace delivers it.
inline platform::fake::FakeTraceEvent StartEvent(const StartEventFields& fields, std::uint32_t creatorPid,
                                                 std::uint8_t version = 2) {
  return {1, version, creatorPid, StartEventBytes(version, fields)};
}

}  // namespace kavelin::test
