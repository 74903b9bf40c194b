#include "support/failing_allocation.h"

#include <cstdlib>
#include <new>

// The allocations below hand out and take back raw blocks: that is their
// job, said in the guidelines' own words.
namespace gsl {
template <typename T>
using owner = T;  // NOLINT(readability-identifier-naming): the name the ownership check knows
}  // namespace gsl

namespace kavelin::test {
namespace {

// Allocations still to be spared on this thread before one fails; none armed when negative.
thread_local long long sparedBeforeFailure = -1;
thread_local bool failed = false;

gsl::owner<void*> Allocate(std::size_t size) {
  if (sparedBeforeFailure == 0) {
    sparedBeforeFailure = -1;
    failed = true;
    throw std::bad_alloc();
  }
  if (sparedBeforeFailure > 0) --sparedBeforeFailure;
  gsl::owner<void*> block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

FailingAllocation::FailingAllocation(std::size_t spared) noexcept {
  sparedBeforeFailure = static_cast<long long>(spared);
  failed = false;
}

FailingAllocation::~FailingAllocation() { sparedBeforeFailure = -1; }

bool FailingAllocation::Failed() const noexcept { return failed; }

}  // namespace kavelin::test

// Every allocation of a test executable that uses FailingAllocation, plain
// or nothrow, comes from here and goes back here, so that none is freed by
// another allocator (a sanitizer's would object); the over-aligned forms keep
// their own, matched pair.
gsl::owner<void*> operator new(std::size_t size) { return kavelin::test::Allocate(size); }
gsl::owner<void*> operator new[](std::size_t size) { return kavelin::test::Allocate(size); }
gsl::owner<void*> operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return kavelin::test::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
gsl::owner<void*> operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return kavelin::test::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(gsl::owner<void*> block) noexcept { std::free(block); }
void operator delete[](gsl::owner<void*> block) noexcept { std::free(block); }
void operator delete(gsl::owner<void*> block, std::size_t) noexcept { std::free(block); }
void operator delete[](gsl::owner<void*> block, std::size_t) noexcept { std::free(block); }
void operator delete(gsl::owner<void*> block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](gsl::owner<void*> block, const std::nothrow_t&) noexcept { std::free(block); }
