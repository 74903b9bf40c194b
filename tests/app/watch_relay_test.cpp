// The watch's threads and the window thread joined by the relay, with a fake
// platform and a fake wake-up. The test thread plays the window thread: it
// touches the fakes only while the watch's threads do not run, and takes the
// watch's decisions only by Deliver when woken.
#include "app/watch_relay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fake/fake_timer_resolution.h"
#include "watch/watch_rig.h"

namespace kavelin::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 5s;  // a bound for what should happen at once, never a measure

// Counts the wake-ups and says which thread asked for them.
class FakeWake final : public app::WindowThreadWake {
 public:
  void Wake() noexcept override {
    {
      const std::lock_guard lock(mutex_);
      ++wakes_;
      if (std::this_thread::get_id() == windowThread_) ++fromWindowThread_;
    }
    woken_.notify_all();
  }
  // Waits for a wake-up after the first `seen`; false when none came in time.
  bool WaitPast(int seen, std::chrono::milliseconds patience = kPatience) {
    std::unique_lock lock(mutex_);
    return woken_.wait_for(lock, patience, [&] { return wakes_ > seen; });
  }
  [[nodiscard]] int Wakes() const {
    const std::lock_guard lock(mutex_);
    return wakes_;
  }
  [[nodiscard]] int FromWindowThread() const {
    const std::lock_guard lock(mutex_);
    return fromWindowThread_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable woken_;
  int wakes_ = 0;
  int fromWindowThread_ = 0;
  std::thread::id windowThread_ = std::this_thread::get_id();
};

struct WatchRelayTest : testing::Test, WatchRig {
  FakeWake Wake;
  platform::fake::FakeTimerResolution Timer;
  app::WatchRelay Relay{Desk, Held, Wake, &Timer};

  WatchRelayTest() { Watched(Relay); }
  ~WatchRelayTest() override { Relay.Stop(); }

  // Gives relay a watch over the rig's fake platform.
  void Watched(app::WatchRelay& over) {
    (void)over.MakeWatch({Processes, Paths, *Identities, Readers, Clock, Rules, Held, over.Mailbox(), Children},
                         kOwnPid);
  }

  // The window thread: each time it is woken it checks that nothing reached
  // the desk on its own, then delivers, until done holds or no wake-up comes.
  bool DeliverWhenWokenUntil(app::WatchRelay& over, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int seen = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (!Wake.WaitPast(seen)) return false;
      seen = Wake.Wakes();
      const auto queued = Desk.Queue().HighestIndex();
      std::this_thread::sleep_for(1ms);  // the watch's threads go on meanwhile
      EXPECT_EQ(Desk.Queue().HighestIndex(), queued) << "reached the desk without Deliver";
      over.Deliver();
      if (done()) return true;
    }
    return false;
  }

  // Polls what the watch's threads share safely until done or out of patience.
  static bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
};

TEST_F(WatchRelayTest, ADecisionReachesTheDeskOnlyThroughDeliverAfterAWakeUp) {
  Relay.SwitchOn();  // before Start: carried out on this thread
  StartProgram(900, 600, "C:\\Down\\setup.exe");
  Trust("C:\\Tools\\good.exe", RuleKind::TrustedProgram);
  StartProgram(901, 600, "C:\\Tools\\good.exe");
  ASSERT_TRUE(Relay.Start());
  ASSERT_TRUE(DeliverWhenWokenUntil(Relay, [&] { return !QueuedPids().empty() && !Info.Shown.empty(); }));
  Relay.Stop();
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900}));
  EXPECT_EQ(Presented(), 1);
  ASSERT_EQ(Info.Shown.size(), 1u);  // the trusted one, announced
  EXPECT_EQ(Info.Shown[0].ImagePath.Read(), "C:\\Tools\\good.exe");
  EXPECT_EQ(Wake.FromWindowThread(), 0);  // every wake-up came from the watch's threads
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  EXPECT_TRUE(Processes.Find(901)->Running());
  EXPECT_EQ(Held.Count(), 1u);
}

// A window thread that has not taken anything for a while: the mailbox is
// full, the new process stays held with the watch, and it is handed on once
// the window thread has taken what waited.
TEST_F(WatchRelayTest, AHeldProcessStaysHeldWhileTheMailboxIsFullAndIsHandedOnOnceThereIsRoom) {
  WatchDecision unknown;  // held, without a PID: left out of QueuedPids
  unknown.What = WatchDecision::Kind::Held;
  while (Relay.Mailbox().Decided(unknown)) {
  }
  Relay.SwitchOn();
  StartProgram(900, 600, "C:\\Down\\setup.exe");
  ASSERT_TRUE(Relay.Start());
  ASSERT_TRUE(Eventually([&] { return Held.Count() == 1; }));
  std::this_thread::sleep_for(30ms);  // rounds that find no room
  EXPECT_EQ(Relay.Mailbox().Waiting(), WatchMailbox::kCapacity);
  EXPECT_EQ(Held.Count(), 1u);
  ASSERT_TRUE(DeliverWhenWokenUntil(Relay, [&] { return !QueuedPids().empty(); }));
  Relay.Stop();
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900}));
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  EXPECT_EQ(Held.Count(), 1u);
}

// While protection is on, the system's timer runs fine, asked for once.
TEST_F(WatchRelayTest, SwitchingIsCarriedOutBeforeSwitchOnAndSwitchOffReturn) {
  ASSERT_TRUE(Relay.Start());
  const struct { bool On; } steps[] = {{true}, {false}, {false}, {true}, {true}, {false}, {true}};
  for (const auto& step : steps) {
    step.On ? Relay.SwitchOn() : Relay.SwitchOff();
    EXPECT_EQ(Relay.Protecting(), step.On) << step.On;
    EXPECT_EQ(Timer.FineRequests, step.On ? 1 : 0) << step.On;
  }
  // At the exit: the threads end first, and the switch is carried out here.
  Relay.Stop();
  Relay.SwitchOff();
  EXPECT_FALSE(Relay.Protecting());
  EXPECT_EQ(Timer.FineRequests, 0);
}

// After Stop neither thread runs: nothing wakes the window thread any more,
// and a process that starts now is never seen (the fakes may be touched
// again from this thread).
TEST_F(WatchRelayTest, StopWaitsForBothThreads) {
  ASSERT_NE(Held.Hold(Processes.Open(600), {600, 0}), 0u);  // the relief's thread asks for beats
  Relay.SwitchOn();
  ASSERT_TRUE(Relay.Start());
  ASSERT_TRUE(Wake.WaitPast(0));
  Relay.Stop();
  const int wakes = Wake.Wakes();
  StartProgram(900, 600, "C:\\Down\\late.exe");
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(Wake.Wakes(), wakes);
  EXPECT_TRUE(Processes.Find(900)->Running());
  EXPECT_EQ(Held.Count(), 1u);
  Relay.Stop();  // again, as the destructor does: nothing left to wait for
  EXPECT_TRUE(Relay.Protecting());
}

// The stall relief learns that the window thread answers from its
// deliveries: while it delivers when woken, held processes stay held; once it
// stops answering, they are let go briefly and held again.
TEST_F(WatchRelayTest, DeliveriesAreTheBeatThatKeepsTheStallReliefAway) {
  ASSERT_NE(Held.Hold(Processes.Open(600), {600, 0}), 0u);
  ASSERT_TRUE(Relay.Start());
  const auto answerUntil = std::chrono::steady_clock::now() + 2 * std::chrono::milliseconds(StallRelief::kStallMs);
  int seen = 0;
  while (std::chrono::steady_clock::now() < answerUntil) {
    if (!Wake.WaitPast(seen, 50ms)) continue;
    seen = Wake.Wakes();
    Relay.Deliver();
  }
  EXPECT_EQ(Relay.Relief().Reliefs(), 0);
  EXPECT_GE(seen, 2);  // asked again and again while something is held
  ASSERT_TRUE(Eventually([&] { return Relay.Relief().Reliefs() >= 1; }));
  ASSERT_TRUE(Eventually([&] { return !Relay.Relief().LettingGo(); }));
  Relay.Stop();
  EXPECT_TRUE(Processes.Find(600)->Stopped());
  EXPECT_EQ(Held.Count(), 1u);
}

TEST(ThreadCheckTest, AMethodMeantForOneThreadCalledFromAnotherStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds check nothing";
#else
  const app::ThreadCheck check;
  check.Check();  // the thread that made it
  EXPECT_DEATH(std::thread([&check] { check.Check(); }).join(), "does not own");
#endif
}

}  // namespace
}  // namespace kavelin::test
