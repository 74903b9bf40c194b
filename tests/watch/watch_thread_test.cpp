// The watch on its threads, with files another program holds up: an open of
// Trust.dat or Hold.dat that never returns (an oplock whose break is never
// acknowledged) must stop neither a hold nor the stall relief.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "watch/hold_journal.h"
#include "watch/journal_writer.h"
#include "watch_rig.h"

namespace kavelin::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kJournalPath = "C:\\Kavelin\\Hold.dat";

TEST_F(WatchTickTest, ANewProcessIsHeldWithinOneRoundWhileTrustDatAndHoldDatCannotBeOpened) {
  Trust("C:\\Tools\\good.exe", RuleKind::TrustedProgram);
  HoldJournal journal(Files, kJournalPath);
  JournalWriter writer(journal);
  HeldProcesses journalled([&writer](std::vector<HeldProcess> holds) { writer.Submit(std::move(holds)); });
  ProcessWatch blocked({Processes, Paths, Files, Versions, Clock, Rules, journalled, Mailbox, Children}, kOwnPid);
  Files.BlockOpens(kTrustPath);
  Files.BlockOpens(kJournalPath);
  blocked.SwitchOn();
  StartProgram(900, 600, "C:\\Down\\setup.exe");
  StartProgram(901, 600, "C:\\Tools\\good.exe");
  Now += blocked.WatchTick(Now);
  Deliver();
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900}));  // rules from memory
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  EXPECT_TRUE(Processes.Find(901)->Running());
  EXPECT_TRUE(Files.WaitForBlockedOpen(kJournalPath, 2s));  // the journal waits, the hold did not
  Files.UnblockOpens(kJournalPath);
  Files.UnblockOpens(kTrustPath);
  ASSERT_TRUE(writer.Flush(2s));
  EXPECT_EQ(journal.Read(), journalled.Held());
}

// A round that never returns (it waits on a program file another program
// holds up) while the window thread does not answer: the relief still lets
// the held process run and holds it again 100 ms later, by its own clock.
TEST(WatchThreadTest, TheStallReliefHoldsAgainWhileARoundIsStuck) {
  WatchRig rig(/*cacheHashes=*/false);
  HeldProcesses& held = rig.Held;
  StallRelief relief(held);
  WatchMailbox mailbox([] {});  // a window thread that never answers
  rig.StartProgram(800, 600, "C:\\Down\\first.exe");
  ASSERT_NE(held.Hold(rig.Processes.Open(800), {800, 0}), 0u);  // held and waiting for the user
  rig.Watch.SwitchOn();
  rig.StartProgram(900, 600, "C:\\Down\\stuck.exe");
  rig.Files.BlockOpens("C:\\Down\\stuck.exe");
  {
    WatchThread thread(rig.Watch, relief, mailbox, held);
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(rig.Files.WaitForBlockedOpen("C:\\Down\\stuck.exe", 5s));  // the round is stuck
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (relief.Reliefs() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    ASSERT_GE(relief.Reliefs(), 1);
    const auto letGo = std::chrono::steady_clock::now();
    while (relief.LettingGo() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(relief.LettingGo());  // held again while the round still waits
    EXPECT_LT(std::chrono::steady_clock::now() - letGo, 1s);
    EXPECT_TRUE(rig.Files.WaitForBlockedOpen("C:\\Down\\stuck.exe", 0ms));
    relief.Beat(WatchThread::NowMs());  // no further relief while the threads are stopped
    rig.Files.UnblockOpens("C:\\Down\\stuck.exe");
  }
  // Both held once: the relief's brief release left no count behind.
  EXPECT_TRUE(rig.Processes.Find(800)->Stopped());
  EXPECT_TRUE(rig.Processes.Find(900)->Stopped());
  EXPECT_EQ(held.Count(), 2u);
}

}  // namespace
}  // namespace kavelin::test
