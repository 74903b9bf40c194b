// The watch on its threads, with files another program holds up: an open of
// Trust.dat, Hold.dat or a program file that never returns (an oplock whose
// break is never acknowledged) must stop neither a hold nor the stall relief.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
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
  ProcessWatch blocked({Processes, Paths, *Identities, Readers, Clock, Rules, journalled, Mailbox, Children}, kOwnPid);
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
// holds up: the rig reads program files on the watch thread) while the
// window thread does not answer: the relief still lets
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

// The watch with its program files read on worker threads, as Kavelin runs
// it: the rounds go on while a file cannot be opened.
struct WatchReadersTest : testing::Test, WatchRig {
  static constexpr std::size_t kReaders = 3;
  WatchReadersTest() : WatchRig(/*cacheHashes=*/true, kReaders) {}
  ~WatchReadersTest() override {
    for (const std::string& path : Blocked) Files.UnblockOpens(path);
  }

  // A program whose file cannot be opened until the test ends.
  void StartStuck(std::uint32_t pid, const std::string& path) {
    StartSeen(pid, path);
    Files.BlockOpens(path);
    Blocked.push_back(path);
  }
  // A program the readers can show to be its file.
  void StartSeen(std::uint32_t pid, const std::string& path) {
    StartProgram(pid, 600, path);
    ReaderProcesses.Start(pid, 600, path);
  }
  // Rounds, each when due, until done holds; false when it did not within a few seconds.
  bool RoundsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Round();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  [[nodiscard]] bool IsQueued(std::uint32_t pid) const {
    const std::vector<std::uint32_t> queued = QueuedPids();
    return std::find(queued.begin(), queued.end(), pid) != queued.end();
  }
  [[nodiscard]] const PendingProcess& Queued(std::uint32_t pid) const {
    for (std::int32_t i = 0; i <= Desk.Queue().HighestIndex(); ++i) {
      if (Desk.Queue().Entry(i).Pid == pid) return Desk.Queue().Entry(i);
    }
    return Desk.Queue().Entry(-1);
  }

  std::vector<std::string> Blocked;
};

// A program file that cannot be opened keeps its worker: a program that
// starts meanwhile is held in the round it appears and its files are read
// by another worker, so it is presented, and a trusted one runs. The workers
// are bounded: with every one stuck, a further file waits its turn.
TEST_F(WatchReadersTest, ANewProgramIsHeldAndJudgedWhileAnotherFileCannotBeOpened) {
  Trust("C:\\Tools\\good.exe", RuleKind::TrustedProgram);
  Watch.SwitchOn();
  StartStuck(900, "C:\\Down\\big.exe");
  Round();
  EXPECT_EQ(SuspendedPids(), (std::vector<std::uint32_t>{900}));
  ASSERT_TRUE(Files.WaitForBlockedOpen("C:\\Down\\big.exe", 5s));

  StartSeen(901, "C:\\Down\\small.exe");
  StartSeen(902, "C:\\Tools\\good.exe");
  Round();
  // Held within one round; the trusted one may have been read and let run in it too.
  EXPECT_EQ(HeldPids(), (std::vector<std::uint32_t>{900, 901, 902}));
  EXPECT_TRUE(Processes.Find(901)->Stopped());
  ASSERT_TRUE(RoundsUntil([&] { return IsQueued(901) && Processes.Find(902)->Running(); }));
  EXPECT_TRUE(Processes.Find(901)->Stopped());
  EXPECT_EQ(Queued(901).Proof, ImageProof::Shown);
  EXPECT_FALSE(Queued(901).ImageHash.empty());
  EXPECT_EQ(Logged().back().Mode, LogMode::AutoProgramRule);
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  EXPECT_FALSE(IsQueued(900));  // still within its time

  StartStuck(903, "C:\\Down\\third.exe");
  StartStuck(904, "C:\\Down\\fourth.exe");
  StartStuck(905, "C:\\Down\\fifth.exe");
  Round();
  EXPECT_TRUE(Processes.Find(905)->Stopped());
  ASSERT_TRUE(Files.WaitForBlockedOpen("C:\\Down\\third.exe", 5s));
  ASSERT_TRUE(Files.WaitForBlockedOpen("C:\\Down\\fourth.exe", 5s));
  EXPECT_EQ(Readers.Workers(), kReaders);
  EXPECT_FALSE(Files.WaitForBlockedOpen("C:\\Down\\fifth.exe", 100ms));
}

// A file not read in time vouches for nothing, though a rule names its hash:
// the program is presented, held, with the line that says why; the answer
// that comes later is thrown away, neither letting it run nor kept.
TEST_F(WatchReadersTest, AFileNotReadInTimeVouchesForNothingAndItsLateAnswerIsDropped) {
  Trust("C:\\Tools\\big.exe", RuleKind::TrustedProgram);
  Watch.SwitchOn();
  StartStuck(900, "C:\\Tools\\big.exe");
  Round();
  ASSERT_TRUE(Files.WaitForBlockedOpen("C:\\Tools\\big.exe", 5s));
  RunFor(kFileReadDeadlineMs - 50);
  EXPECT_TRUE(QueuedPids().empty());
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  RunFor(100);
  ASSERT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900}));
  const PendingProcess& presented = Queued(900);
  EXPECT_EQ(presented.Proof, ImageProof::TooSlow);
  EXPECT_NE(*ImageProofNote(ImageProof::TooSlow), '\0');
  EXPECT_TRUE(presented.ImageHash.empty());

  const std::size_t reads = Files.ReadCalls;
  Files.UnblockOpens("C:\\Tools\\big.exe");
  ASSERT_TRUE(RoundsUntil([&] { return Files.ReadCalls > reads && Readers.Reading() == 0; }));
  Ticks(10);
  EXPECT_TRUE(Processes.Find(900)->Stopped());
  EXPECT_EQ(QueuedPids(), (std::vector<std::uint32_t>{900}));
  EXPECT_TRUE(Logged().empty());
  EXPECT_FALSE(Watch.Hashes().Known("C:\\Tools\\big.exe"));
}

// A program the hash cache knows to be trusted runs on unheld only when its
// file is shown unchanged at once. While that file's open is held up, the
// round goes on without it: the program is held, and judged as any other.
TEST_F(WatchReadersTest, AKnownTrustedProgramWhoseFileIsHeldUpIsHeldWithoutStoppingTheRound) {
  const std::string good = "C:\\Tools\\good.exe";
  Trust(good, RuleKind::TrustedProgram);
  Watch.SwitchOn();
  StartSeen(900, good);
  ASSERT_TRUE(RoundsUntil([&] { return Logged().size() == 1 && Watch.Hashes().Known(good); }));

  StartStuck(901, good);
  auto round = std::async(std::launch::async, [&] { Round(); });
  const bool roundEnded = round.wait_for(5s) == std::future_status::ready;
  EXPECT_TRUE(roundEnded) << "the watch waits on the file";
  if (!roundEnded) {
    Files.UnblockOpens(good);
    round.wait();
    return;
  }
  EXPECT_TRUE(Processes.Find(901)->Stopped());
  Files.UnblockOpens(good);
  EXPECT_TRUE(RoundsUntil([&] { return Logged().size() == 2; }));
  EXPECT_TRUE(Processes.Find(901)->Running());
}

}  // namespace
}  // namespace kavelin::test
