/*
 * Checks that HoldJournal mirrors the held processes on disk, one fixed-size record per hold.
 * HeldProcesses calls the journal callback after each hold, learned creation time, release and
 * forget, and the callback rewrites the whole list. Adopting holds left by an earlier run must not
 * suspend the process again. Reading must drop any bytes that do not decode as a sound record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_processes.h"
#include "watch/held_processes.h"
#include "watch/hold_journal.h"

namespace kavelin {
namespace {

constexpr const char* kJournal = "C:\\Kavelin\\Hold.dat";

// Lets records be spliced, cut and altered as strings.
std::string Bytes(const HoldRecordBytes& record) {
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

struct HoldJournalTest : testing::Test {
  platform::fake::FakeFileSystem Files;
  platform::fake::FakeProcesses Processes;
  HoldJournal JournalFile{Files, kJournal};

  std::uint64_t Started(std::uint32_t pid) { return Processes.Start(pid, 600, "C:\\a.exe").CreationTime; }
  // The write result is dropped, so a failing journal cannot stop a hold.
  HeldProcesses::Journal Journal() {
    return [this](const std::vector<HeldProcess>& held) { (void)JournalFile.Write(held); };
  }
};

TEST_F(HoldJournalTest, FollowsEveryHoldAndEveryDecision) {
  HeldProcesses held(Journal());
  const std::uint64_t a = Started(900), b = Started(901);
  const HoldId first = held.Hold(Processes.Open(900), {900, a});
  // A creation time of 0 stands for one not known yet. LearnCreationTime fills it in later.
  const HoldId second = held.Hold(Processes.Open(901), {901, 0});  // creation time not known yet
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(JournalFile.Read(), (std::vector<HeldProcess>{{900, a}, {901, 0}}));
  held.LearnCreationTime(second, b);
  EXPECT_EQ(JournalFile.Read(), (std::vector<HeldProcess>{{900, a}, {901, b}}));
  held.Release(first);
  EXPECT_EQ(JournalFile.Read(), (std::vector<HeldProcess>{{901, b}}));
  held.Forget(second);
  EXPECT_TRUE(JournalFile.Read().empty());
  // Each write replaces the file, so with nothing held it is left at zero bytes.
  EXPECT_EQ(Files.Contents(kJournal).size(), 0u);  // it never grows past what is held
}

TEST_F(HoldJournalTest, TakenOverHoldsAreNotSuspendedAgainAndTheJournalNamesOnlyThem) {
  const std::uint64_t running = Started(900);
  // Recreates the suspension an earlier run left behind.
  Processes.Find(900)->SuspendThreads(ThreadHold::kMargin);  // the earlier run's hold
  ASSERT_TRUE(JournalFile.Write({{900, running, 0}, {901, 77, 0}}));
  HeldProcesses held(Journal());
  const HoldId adopted = held.Adopt(Processes.Open(900), {900, running, 0});
  // No process calls are made, so adopting does not suspend the process a second time.
  EXPECT_TRUE(Processes.Calls.empty());
  // PID 901 appeared in the old journal but was not adopted, so the rewrite leaves it out.
  EXPECT_EQ(JournalFile.Read(), (std::vector<HeldProcess>{{900, running, 0}}));
  held.Release(adopted);
  EXPECT_TRUE(Processes.Find(900)->Running());
  EXPECT_TRUE(JournalFile.Read().empty());
}

TEST_F(HoldJournalTest, DamagedTornOrForeignBytesAreNeverTrusted) {
  const HeldProcess good{900, 1234, ImagePathHash("C:\\a.exe")};
  std::string flipped = Bytes(EncodeHoldRecord({901, 99}));
  // Changes a byte of the PID while the checksum stays the old one, so the record must be refused.
  flipped[5] = static_cast<char>(flipped[5] ^ 1);  // the PID changed under its checksum
  std::string foreign = Bytes(EncodeHoldRecord({902, 98, 5}));
  foreign[0] = 'X';
  const struct Case {
    const char* What;
    std::string Bytes;
    std::vector<HeldProcess> Read;
  } cases[] = {
      {"a torn last record", Bytes(EncodeHoldRecord(good)) + Bytes(EncodeHoldRecord({901, 5})).substr(0, 13), {good}},
      {"a flipped bit", flipped + Bytes(EncodeHoldRecord(good)), {good}},
      {"another mark", foreign, {}},
      {"garbage", std::string(240, '\x5A'), {}},
      {"text", "900 1234\r\n901 99\r\n", {}},
      {"the same PID twice", Bytes(EncodeHoldRecord(good)) + Bytes(EncodeHoldRecord({900, 5})), {good}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    Files.PutFile(kJournal, c.Bytes);
    EXPECT_EQ(JournalFile.Read(), c.Read) << c.What;
  }
  // A journal file that does not exist reads as empty.
  EXPECT_TRUE(HoldJournal(Files, "C:\\Kavelin\\none.dat").Read().empty());
}

TEST_F(HoldJournalTest, AFullJournalKeepsItsBound) {
  std::vector<HeldProcess> many;
  // PIDs 4, 8, 12 and so on, ten records more than the bound allows.
  for (std::uint32_t pid = 1; pid <= HoldJournal::kMaxRecords + 10; ++pid) many.push_back({pid * 4, pid});
  ASSERT_TRUE(JournalFile.Write(many));
  EXPECT_EQ(Files.Contents(kJournal).size(), HoldJournal::kMaxRecords * kHoldRecordSize);
  EXPECT_EQ(JournalFile.Read().size(), HoldJournal::kMaxRecords);
  // A journal that cannot be written does not stop a hold.
  Files.FailWhen = [](platform::fake::FileOperation, const std::string&) { return true; };
  HeldProcesses held(Journal());
  Started(900);
  EXPECT_NE(held.Hold(Processes.Open(900), {900, 0}), 0u);
}

}  // namespace
}  // namespace kavelin
