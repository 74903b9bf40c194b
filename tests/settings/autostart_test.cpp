#include <gtest/gtest.h>

#include "platform/fake/fake_module_info.h"
#include "settings/autostart.h"
#include "settings/registry_under_test.h"

namespace kavelin {
namespace {

constexpr const char* kExe = "C:\\Program Files\\程序 工具\\Kavelin.exe";

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module.ExecutablePath = kExe;
    (void)SetAutoStartup(*registry.Registry, module, false);  // a clean start in a reused registry
  }
  void TearDown() override {
    if (registry.Fake) registry.Fake->DenyWrites = false;
    (void)SetAutoStartup(*registry.Registry, module, false);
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
  ASSERT_TRUE(SetAutoStartup(*registry.Registry, module, true));
  std::string data;
  ASSERT_EQ(ReadEntry(data), platform::kRegistrySuccess);
  EXPECT_EQ(data, "\"C:\\Program Files\\程序 工具\\Kavelin.exe\" /Min");

  // Again, from a moved executable: the one value now names the new place.
  module.ExecutablePath = "D:\\Kavelin.exe";
  ASSERT_TRUE(SetAutoStartup(*registry.Registry, module, true));
  ASSERT_EQ(ReadEntry(data), platform::kRegistrySuccess);
  EXPECT_EQ(data, "\"D:\\Kavelin.exe\" /Min");
  if (registry.Fake) {
    EXPECT_EQ(registry.Fake->ValuesOf(platform::RegistryRoot::LocalMachine, kRunKeyPath)->size(), 1u);
  }
}

TEST_F(AutostartTest, SwitchingOffDeletesTheEntryAndFailsWhenItIsMissing) {
  ASSERT_TRUE(SetAutoStartup(*registry.Registry, module, true));
  EXPECT_TRUE(SetAutoStartup(*registry.Registry, module, false));
  std::string data = "untouched";
  EXPECT_EQ(ReadEntry(data), platform::kRegistryNotFound);
  EXPECT_EQ(data, "untouched");
  EXPECT_FALSE(SetAutoStartup(*registry.Registry, module, false));
}

TEST_F(AutostartTest, RegisteredMeansAnEntryThatStartsThisExecutable) {
  EXPECT_FALSE(AutoStartupRegistered(*registry.Registry, module));
  ASSERT_TRUE(SetAutoStartup(*registry.Registry, module, true));
  EXPECT_TRUE(AutoStartupRegistered(*registry.Registry, module));
  module.ExecutablePath = "D:\\Moved\\Kavelin.exe";
  EXPECT_FALSE(AutoStartupRegistered(*registry.Registry, module));
}

TEST_F(AutostartTest, UnknownExecutablePathWritesNothing) {
  module.ExecutablePath.reset();
  EXPECT_FALSE(SetAutoStartup(*registry.Registry, module, true));
  std::string data;
  EXPECT_NE(ReadEntry(data), platform::kRegistrySuccess);
}

TEST_F(AutostartTest, WithoutWriteRightsBothDirectionsFail) {
  if (!registry.Fake) GTEST_SKIP() << "needs the fake registry";
  ASSERT_TRUE(SetAutoStartup(*registry.Registry, module, true));
  registry.Fake->DenyWrites = true;
  EXPECT_FALSE(SetAutoStartup(*registry.Registry, module, true));
  EXPECT_FALSE(SetAutoStartup(*registry.Registry, module, false));
  // What is registered can still be read, and it is this executable.
  EXPECT_TRUE(AutoStartupRegistered(*registry.Registry, module));
}

}  // namespace
}  // namespace kavelin
