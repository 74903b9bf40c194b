// The cost of keeping one held program of many threads held: one check
// (ThreadHold::Keep, as the stall relief's thread makes every few
// milliseconds) and the hold itself (Take), with 1,000 and 20,000 threads.
// The threads here cost nothing to list, count or suspend, so what is left is
// the bookkeeping's own cost: it should grow with the threads, not with their
// square.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/processes.h"
#include "watch/thread_hold.h"

namespace kavelin {
namespace {

struct ThreadState {
  std::uint32_t Tid = 0;
  std::uint32_t Count = 0;
};

class CheapThread final : public platform::ThreadHandle {
 public:
  explicit CheapThread(ThreadState& state) noexcept : state_(state) {}
  std::uint32_t Tid() const noexcept override { return state_.Tid; }
  bool Suspend(std::uint32_t& previousCount) noexcept override {
    previousCount = state_.Count++;
    return true;
  }
  bool Resume(std::uint32_t& previousCount) noexcept override {
    previousCount = state_.Count;
    if (state_.Count > 0) --state_.Count;
    return true;
  }
  bool SuspendCount(std::uint32_t& count) noexcept override {
    count = state_.Count;
    return true;
  }
  bool Ended() noexcept override { return false; }

 private:
  ThreadState& state_;
};

class ManyThreads final : public platform::ProcessHandle {
 public:
  explicit ManyThreads(std::vector<ThreadState>& threads) noexcept : threads_(threads) {}
  std::uint32_t Pid() const noexcept override { return 1234; }
  bool CreationTime(std::uint64_t& creationTime) noexcept override {
    creationTime = 1;
    return true;
  }
  bool OpenThreads(std::vector<std::unique_ptr<platform::ThreadHandle>>& threads, bool& allOpened) noexcept override {
    threads.clear();
    threads.reserve(threads_.size());
    for (ThreadState& state : threads_) threads.push_back(std::make_unique<CheapThread>(state));
    allOpened = true;
    return true;
  }
  bool Terminate(std::uint32_t) noexcept override { return false; }
  bool RequestEnd(std::uint32_t) noexcept override { return false; }
  bool Ended() noexcept override { return false; }

 private:
  std::vector<ThreadState>& threads_;
};

std::vector<ThreadState> Threads(std::int64_t count) {
  std::vector<ThreadState> threads(static_cast<std::size_t>(count));
  // Thread IDs as the system hands them out: multiples of 4, not in order.
  for (std::size_t i = 0; i < threads.size(); ++i)
    threads[i].Tid = static_cast<std::uint32_t>(4 * ((i * 7919) % threads.size() + 1));
  return threads;
}

void BM_KeepHeld(benchmark::State& state) {
  std::vector<ThreadState> threads = Threads(state.range(0));
  ThreadHold hold(std::make_unique<ManyThreads>(threads));
  if (!hold.Take()) state.SkipWithError("not held");
  for (auto _ : state) benchmark::DoNotOptimize(hold.Keep());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_KeepHeld)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_TakeHold(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<ThreadState> threads = Threads(state.range(0));
    auto hold = std::make_unique<ThreadHold>(std::make_unique<ManyThreads>(threads));
    state.ResumeTiming();
    benchmark::DoNotOptimize(hold->Take());
    state.PauseTiming();
    hold.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TakeHold)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace kavelin
