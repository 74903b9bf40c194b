#include <gtest/gtest.h>

#include "platform/fake/fake_processes.h"
#include "watch/process_facts.h"
#include "watch/seen_processes.h"

namespace kavelin {
namespace {

TEST(ParentPidTest, RecordedParentOrZeroOrMinusOne) {
  platform::fake::FakeProcesses processes;
  processes.Start(100, 50, "C:\\parent.exe");
  processes.Start(200, 100, "C:\\child.exe");
  processes.Start(300, 999, "C:\\orphan.exe");  // its parent has ended
  processes.Start(4, 0, "").CanOpen = false;
  processes.Start(400, 100, "C:\\odd.exe").ParentQueryStatus = static_cast<platform::NtStatus>(0xC0000022);

  EXPECT_EQ(GetParentPid(processes, 200), 100);
  EXPECT_EQ(GetParentPid(processes, 300), 999);
  EXPECT_EQ(GetParentPid(processes, 4), 0);
  EXPECT_EQ(GetParentPid(processes, 12345), 0);
  EXPECT_EQ(GetParentPid(processes, 400), -1);

  EXPECT_TRUE(NtSuccess(0));
  EXPECT_TRUE(NtSuccess(0x103));  // STATUS_PENDING: informational, still a success
  EXPECT_FALSE(NtSuccess(static_cast<platform::NtStatus>(0x80000005)));
  EXPECT_FALSE(NtSuccess(static_cast<platform::NtStatus>(0xC0000005)));
}

TEST(SeenProcessesTest, APidIsSeenOnlyWithItsCreationTime) {
  SeenProcesses seen;
  const platform::ProcessEntry first{640, 4, 1000};
  const platform::ProcessEntry reused{640, 8, 2000};  // same PID, a later process
  const platform::ProcessEntry other{644, 4, 1000};
  seen.ResetTo({first, other});
  EXPECT_TRUE(seen.Recognize(first));
  EXPECT_FALSE(seen.Recognize(reused));

  // The first process ends: it is forgotten, the one still running is kept.
  seen.KeepOnly({other, reused});
  EXPECT_EQ(seen.Size(), 1u);
  EXPECT_TRUE(seen.Recognize(other));
  EXPECT_FALSE(seen.Recognize(first));
}

TEST(SeenProcessesTest, ACreationTimeNotKnownYetMatchesTheOneThatAppears) {
  SeenProcesses seen;
  seen.Add({700, 4, 0});                         // seen while still starting
  EXPECT_TRUE(seen.Recognize({700, 4, 5000}));   // its time appears: the same process
  EXPECT_FALSE(seen.Recognize({700, 4, 6000}));  // from then on the time counts
  EXPECT_FALSE(seen.Recognize({700, 4, 0}));     // a later process, still starting
  EXPECT_TRUE(seen.Recognize({700, 4, 5000}));
}

}  // namespace
}  // namespace kavelin
