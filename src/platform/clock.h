#pragma once
#include <cstdint>

namespace kavelin::platform {

// The fields of a Windows SYSTEMTIME, in its order.
struct SystemTime {
  std::uint16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t DayOfWeek = 0;
  std::uint16_t Day = 0;
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint16_t Milliseconds = 0;
};
static_assert(sizeof(SystemTime) == 16);

class Clock {
 public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual SystemTime LocalTime() noexcept = 0;
};

}  // namespace kavelin::platform
