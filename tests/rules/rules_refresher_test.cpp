// Trust.dat read again on a thread of its own, and what the window thread's
// waits on the rule store count as, while a file holds a refresh up.
#include "rules/rules_refresher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "common/file_waits.h"
#include "platform/fake/fake_file_system.h"
#include "rules/rule_store.h"
#include "support/record_files.h"

namespace kavelin {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 5s;  // a bound for what should happen at once, never a measure
const std::string kTrust = "C:\\Kavelin\\Trust.dat";

RuleRecord Ban(const std::string& path) {
  RuleRecord rule;
  rule.Path.Assign(path);
  rule.Kind = static_cast<std::int32_t>(RuleKind::BannedProgram);
  return rule;
}

template <typename Condition>
bool Eventually(Condition condition) {
  for (const auto end = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < end;) {
    if (condition()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return condition();
}

TEST(RulesRefresherTest, AChangeMadeBehindTheStoresBackIsReadOnItsOwnThread) {
  platform::fake::FakeFileSystem files;
  files.PutFile(kTrust, "");
  RuleStore rules(files, kTrust);
  RulesRefresher refresher(rules, 5ms);
  ASSERT_TRUE(refresher.Start());
  files.PutFile(kTrust, test::RuleRecordBytesOf(Ban("C:\\bad.exe")));
  EXPECT_TRUE(Eventually([&] { return rules.FindRule(Ban("C:\\bad.exe")); }));
  EXPECT_TRUE(refresher.Stop(kPatience));
}

TEST(RulesRefresherTest, ARefreshHeldUpByTheFileIsNoWindowThreadWaitUntilTheWindowThreadWaitsForIt) {
  platform::fake::FakeFileSystem files;
  files.PutFile(kTrust, "");
  FileWaits windowWaits;  // this thread plays the window thread
  RuleStore rules(files, kTrust, &windowWaits);
  RulesRefresher refresher(rules, 5ms);
  // Whatever fails below, the file lets go before the refresher is stopped.
  const struct LetGo {
    platform::fake::FakeFileSystem& Files;
    ~LetGo() { Files.UnblockOpens(kTrust); }
  } letGo{files};

  files.BlockOpens(kTrust);  // another program's oplock, never let go of
  files.PutFile(kTrust, test::RuleRecordBytesOf(Ban("C:\\bad.exe")));
  ASSERT_TRUE(refresher.Start());
  ASSERT_TRUE(files.WaitForBlockedOpen(kTrust, kPatience));
  EXPECT_FALSE(windowWaits.Waiting());               // the refresher's wait is not the window thread's
  EXPECT_FALSE(rules.FindRule(Ban("C:\\bad.exe")));  // lookups answer all the same

  // The window thread writes a rule meanwhile: it waits for the store, and
  // that wait counts as one on a file (the stall relief lets nothing run for it).
  auto sawWait = std::async(std::launch::async, [&] {
    const bool waiting = Eventually([&] { return windowWaits.Waiting(); });
    files.UnblockOpens(kTrust);
    return waiting;
  });
  EXPECT_TRUE(rules.AppendRule(Ban("C:\\worse.exe")));
  EXPECT_TRUE(sawWait.get());
  EXPECT_FALSE(windowWaits.Waiting());

  files.BlockOpens(kTrust);
  files.PutFile(kTrust, "");
  ASSERT_TRUE(files.WaitForBlockedOpen(kTrust, kPatience));
  EXPECT_FALSE(refresher.Stop(10ms));  // stuck: left to the end of the process
  files.UnblockOpens(kTrust);
  EXPECT_TRUE(Eventually([&] { return !refresher.Running(); }));  // and ends once the file lets go
}

}  // namespace
}  // namespace kavelin
