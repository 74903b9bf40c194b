#include <gtest/gtest.h>

#include "platform/fake/fake_module_info.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_task_scheduler.h"
#include "settings/autostart.h"
#include "settings/registry_under_test.h"

namespace kavelin {
namespace {

constexpr const char* kExe = "C:\\Program Files\\程序 工具\\Kavelin.exe";

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module.ExecutablePath = kExe;
    (void)SetRunValue(*registry.Registry, module, false);  // a clean start in a reused registry
  }
  void TearDown() override {
    if (registry.Fake) registry.Fake->DenyWrites = false;
    (void)SetRunValue(*registry.Registry, module, false);
  }

  // The Run value as stored; status as the registry reports it.
  platform::RegistryStatus ReadEntry(std::string& data) {
    std::unique_ptr<platform::RegistryKey> key;
    const auto status = registry.Registry->OpenKey(platform::RegistryRoot::LocalMachine, kRunKeyPath, key);
    return status != platform::kRegistrySuccess ? status : key->GetString("Kavelin", data);
  }

  test::RegistryUnderTest registry = test::MakeRegistryUnderTest();
  platform::fake::FakeModuleInfo module;
};

TEST_F(AutostartTest, SwitchingOnWritesTheQuotedPathAndMin) {
  ASSERT_TRUE(SetRunValue(*registry.Registry, module, true));
  std::string data;
  ASSERT_EQ(ReadEntry(data), platform::kRegistrySuccess);
  EXPECT_EQ(data, "\"C:\\Program Files\\程序 工具\\Kavelin.exe\" /Min");

  // Again, from a moved executable: the one value now names the new place.
  module.ExecutablePath = "D:\\Kavelin.exe";
  ASSERT_TRUE(SetRunValue(*registry.Registry, module, true));
  ASSERT_EQ(ReadEntry(data), platform::kRegistrySuccess);
  EXPECT_EQ(data, "\"D:\\Kavelin.exe\" /Min");
  if (registry.Fake) {
    EXPECT_EQ(registry.Fake->ValuesOf(platform::RegistryRoot::LocalMachine, kRunKeyPath)->size(), 1u);
  }
}

TEST_F(AutostartTest, SwitchingOffDeletesTheEntryAndFailsWhenItIsMissing) {
  ASSERT_TRUE(SetRunValue(*registry.Registry, module, true));
  EXPECT_TRUE(SetRunValue(*registry.Registry, module, false));
  std::string data = "untouched";
  EXPECT_EQ(ReadEntry(data), platform::kRegistryNotFound);
  EXPECT_EQ(data, "untouched");
  EXPECT_FALSE(SetRunValue(*registry.Registry, module, false));
}

TEST_F(AutostartTest, RegisteredMeansAnEntryThatStartsThisExecutable) {
  EXPECT_FALSE(RunValueRegistered(*registry.Registry, module));
  ASSERT_TRUE(SetRunValue(*registry.Registry, module, true));
  EXPECT_TRUE(RunValueRegistered(*registry.Registry, module));
  module.ExecutablePath = "D:\\Moved\\Kavelin.exe";
  EXPECT_FALSE(RunValueRegistered(*registry.Registry, module));
}

TEST_F(AutostartTest, UnknownExecutablePathWritesNothing) {
  module.ExecutablePath.reset();
  EXPECT_FALSE(SetRunValue(*registry.Registry, module, true));
  std::string data;
  EXPECT_NE(ReadEntry(data), platform::kRegistrySuccess);
}

TEST_F(AutostartTest, WithoutWriteRightsBothDirectionsFail) {
  if (!registry.Fake) GTEST_SKIP() << "needs the fake registry";
  ASSERT_TRUE(SetRunValue(*registry.Registry, module, true));
  registry.Fake->DenyWrites = true;
  EXPECT_FALSE(SetRunValue(*registry.Registry, module, true));
  EXPECT_FALSE(SetRunValue(*registry.Registry, module, false));
  // What is registered can still be read, and it is this executable.
  EXPECT_TRUE(RunValueRegistered(*registry.Registry, module));
}

// The choice between the logon task and the Run value, against fakes.
struct AutostartPlaceTest : ::testing::Test {
  void SetUp() override { module.ExecutablePath = kExe; }
  AutostartPlaces Places(bool elevated, std::string account = "PC\\user") {
    return {registry, module, tasks, elevated, std::move(account)};
  }
  bool RunValueThere() { return RunValueRegistered(registry, module); }

  platform::fake::FakeRegistry registry;
  platform::fake::FakeModuleInfo module;
  platform::fake::FakeTaskScheduler tasks;
};

TEST_F(AutostartPlaceTest, TheTaskStartsThisExecutableAtTheUsersLogonWithHighestPrivilegesAndNoLimits) {
  EXPECT_EQ(LogonTaskName("PC\\user"), "Kavelin (PC-user)");
  const std::string xml = LogonTaskXml("C:\\A & B\\Kavelin.exe", "PC\\o'neil");
  for (const char* part : {
           "<LogonTrigger><Enabled>true</Enabled><UserId>PC\\o&apos;neil</UserId></LogonTrigger>",
           "<Principal id=\"Author\"><UserId>PC\\o&apos;neil</UserId>",
           "<LogonType>InteractiveToken</LogonType><RunLevel>HighestAvailable</RunLevel>",
           "<Command>&quot;C:\\A &amp; B\\Kavelin.exe&quot;</Command><Arguments>/Min</Arguments>",
           "<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>",
           "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>",
           "<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>",
       }) {
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  }
}

TEST_F(AutostartPlaceTest, WhereTheTaskGoesAndWhereTheRunValueGoes) {
  struct Case {
    const char* what;
    bool elevated;
    const char* account;
    bool schedulerWorks;
    bool task;  // what is registered after switching on
    bool run;
  };
  const Case cases[] = {
      {"elevated: the task", true, "PC\\user", true, true, false},
      {"not elevated: the Run value", false, "PC\\user", true, false, true},
      {"no scheduler: the Run value", true, "PC\\user", false, false, true},
      {"no account: the Run value", true, "", true, false, true},
  };
  for (const auto& c : cases) {
    tasks.Tasks.clear();
    (void)SetRunValue(registry, module, false);
    tasks.Unavailable = !c.schedulerWorks;
    const AutostartPlaces places = Places(c.elevated, c.account);
    EXPECT_TRUE(SetAutoStartup(places, true)) << c.what;
    EXPECT_EQ(tasks.Tasks.count("Kavelin (PC-user)"), c.task ? 1u : 0u) << c.what;
    EXPECT_EQ(RunValueThere(), c.run) << c.what;
    EXPECT_TRUE(AutoStartupRegistered(places)) << c.what;
    // A scheduler that cannot be asked cannot say that no task is left.
    EXPECT_EQ(SetAutoStartup(places, false), c.schedulerWorks) << c.what;
    EXPECT_TRUE(tasks.Tasks.empty()) << c.what;
    EXPECT_FALSE(RunValueThere()) << c.what;
    EXPECT_FALSE(AutoStartupRegistered(places)) << c.what;
  }
}

TEST_F(AutostartPlaceTest, TheTaskReplacesARunValueAndAnUnelevatedCopyStillSeesAndRemovesTheTask) {
  ASSERT_TRUE(SetAutoStartup(Places(false), true));
  ASSERT_TRUE(RunValueThere());
  ASSERT_TRUE(SetAutoStartup(Places(true), true));
  EXPECT_FALSE(RunValueThere());
  EXPECT_EQ(tasks.Tasks.size(), 1u);

  // Started later without elevation: the box shows the task, and clearing it
  // removes what it can.
  EXPECT_TRUE(AutoStartupRegistered(Places(false)));
  EXPECT_TRUE(SetAutoStartup(Places(false), false));
  EXPECT_TRUE(tasks.Tasks.empty());
}

TEST_F(AutostartPlaceTest, ATaskThatCouldNotBeDeletedIsNotReportedAsRemoved) {
  ASSERT_TRUE(SetAutoStartup(Places(true), true));
  tasks.Unavailable = true;
  EXPECT_FALSE(SetAutoStartup(Places(true), false));
  tasks.Unavailable = false;
  EXPECT_TRUE(AutoStartupRegistered(Places(true)));
}

}  // namespace
}  // namespace kavelin
