// The identity reads that let a known trusted program run on unheld: read
// on a thread of their own, never waited for past the patience, and never
// queued behind a file that is held up.
#include "watch/identity_probe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/fake/fake_file_system.h"

namespace kavelin {
namespace {

using namespace std::chrono_literals;

struct IdentityProbeTest : testing::Test {
  IdentityProbeTest() {
    Files.PutFile(kA, "program a");
    Files.PutFile(kB, "program b");
  }
  ~IdentityProbeTest() override {
    Files.UnblockOpens(kA);
    Probe.Stop();  // the thread ends before the files it reads go
  }
  // Whether the probe answers for path within a few seconds of asking again.
  bool EventuallyIdentifies(const std::string& path, platform::FileIdentity& identity) {
    for (const auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
      if (Probe.Identify(path, identity)) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  static constexpr const char* kA = "C:\\Tools\\a.exe";
  static constexpr const char* kB = "C:\\Tools\\b.exe";
  platform::fake::FakeFileSystem Files;
  // Asks that find the thread busy are asked again, so a short patience serves.
  IdentityProbe Probe{[this] { return std::shared_ptr<platform::FileSystem>(&Files, [](platform::FileSystem*) {}); },
                      100ms};
};

TEST_F(IdentityProbeTest, AnswersWhatAReadOnTheCallersThreadGives) {
  platform::FileIdentity direct;
  ASSERT_TRUE(ReadFileIdentity(Files, kA, direct));
  platform::FileIdentity probed;
  ASSERT_TRUE(EventuallyIdentifies(kA, probed));
  EXPECT_EQ(probed, direct);
  platform::FileIdentity untouched = probed;
  EXPECT_FALSE(Probe.Identify("C:\\Tools\\missing.exe", untouched));
  EXPECT_EQ(untouched, probed);
}

// A file whose open never returns (an oplock whose break is never
// acknowledged) costs one patience; every ask while the thread is stuck is
// answered at once, and asks are answered again once it is free.
TEST_F(IdentityProbeTest, AFileHeldUpCostsOnePatienceAndBlocksNothingAfter) {
  Files.BlockOpens(kA);
  platform::FileIdentity identity;
  EXPECT_FALSE(Probe.Identify(kA, identity));
  ASSERT_TRUE(Files.WaitForBlockedOpen(kA, 5s));
  EXPECT_FALSE(Probe.Identify(kB, identity));  // not queued behind a
  Files.UnblockOpens(kA);
  EXPECT_TRUE(EventuallyIdentifies(kB, identity));
}

// Stopping does not wait for a thread stuck on a file beyond its bound.
TEST_F(IdentityProbeTest, StopLeavesAThreadStuckOnAFileBehind) {
  Files.BlockOpens(kA);
  platform::FileIdentity identity;
  EXPECT_FALSE(Probe.Identify(kA, identity));
  ASSERT_TRUE(Files.WaitForBlockedOpen(kA, 5s));
  Probe.Stop();
  EXPECT_FALSE(Probe.Identify(kB, identity));  // stopped: nothing is read any more
}

}  // namespace
}  // namespace kavelin
