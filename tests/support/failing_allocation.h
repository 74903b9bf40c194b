#pragma once
// Out of memory on demand: while one lives, a chosen allocation made on the
// calling thread throws std::bad_alloc, once; every other allocation, and
// every allocation on other threads, works as usual.

#include <cstddef>

namespace kavelin::test {

class FailingAllocation {
 public:
  // The allocation after `spared` more have been made fails.
  explicit FailingAllocation(std::size_t spared = 0) noexcept;
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the chosen allocation was made (and failed).
  [[nodiscard]] bool Failed() const noexcept;
};

}  // namespace kavelin::test
