/*
 * Tests starting at logon in two places: the machine-wide Run value, written by SetRunValue and
 * read by RunValueRegistered, and this user's logon task, built by LogonTaskName and LogonTaskXml
 * and read back by TaskProgramPath. SetAutoStartup and AutoStartupRegistered choose between them
 * from elevation, the scheduler and the account. MayStartAtLogon blocks both places unless the
 * executable's path is admin-only. RemoveStaleRunValue and RemoveStaleLogonTask remove entries
 * left for programs others can change, sparing the copy that RunsInstalledForAllUsers recognises.
 * AutostartTest uses whatever registry MakeRegistryUnderTest gives, which may lack the fake;
 * AutostartPlaceTest uses fakes only.
 */
#include <gtest/gtest.h>

#include "platform/fake/fake_module_info.h"
#include "platform/fake/fake_path_security.h"
#include "platform/fake/fake_registry.h"
#include "platform/fake/fake_task_scheduler.h"
#include "settings/autostart.h"
#include "settings/install_for_all_users.h"
#include "settings/registry_under_test.h"

namespace kavelin {
namespace {

// The path has spaces and characters outside ASCII, so the quoting and the string encoding are
// both exercised.
constexpr const char* kExe = "C:\\Program Files\\程序 工具\\Kavelin.exe";

class AutostartTest : public ::testing::Test {
 protected:
  // The Run value is removed before each test because the registry may be reused. The result is
  // ignored: removing a missing value reports failure.
  void SetUp() override {
    module_.ExecutablePath = kExe;
    (void)SetRunValue(*registry_.Registry, module_, false);  // a clean start in a reused registry
  }
  void TearDown() override {
    // Writes are allowed again so that the cleanup can delete the value.
    if (registry_.Fake) registry_.Fake->DenyWrites = false;
    (void)SetRunValue(*registry_.Registry, module_, false);
  }

  // The Run value as stored; status as the registry reports it.
  platform::RegistryStatus ReadEntry(std::string& data) {
    std::unique_ptr<platform::RegistryKey> key;
    const auto status = registry_.Registry->OpenKey(platform::RegistryRoot::LocalMachine, kRunKeyPath, key);
    // Returns the status of opening the Run key if that fails, otherwise the status of reading the
    // value.
    return status != platform::kRegistrySuccess ? status : key->GetString("Kavelin", data);
  }

  // registry_.Fake is set only when the registry is the fake one; tests that need fake controls
  // check it first.
  test::RegistryUnderTest registry_ = test::MakeRegistryUnderTest();
  platform::fake::FakeModuleInfo module_;
};

TEST_F(AutostartTest, SwitchingOnWritesTheQuotedPathAndMin) {
  ASSERT_TRUE(SetRunValue(*registry_.Registry, module_, true));
  std::string data;
  ASSERT_EQ(ReadEntry(data), platform::kRegistrySuccess);
  // The value is the quoted path, a space and /Min.
  EXPECT_EQ(data, "\"C:\\Program Files\\程序 工具\\Kavelin.exe\" /Min");

  // Again, from a moved executable: the one value now names the new place.
  module_.ExecutablePath = "D:\\Kavelin.exe";
  ASSERT_TRUE(SetRunValue(*registry_.Registry, module_, true));
  ASSERT_EQ(ReadEntry(data), platform::kRegistrySuccess);
  EXPECT_EQ(data, "\"D:\\Kavelin.exe\" /Min");
  if (registry_.Fake) {
    // Switching on again overwrites the one value rather than adding a second.
    EXPECT_EQ(registry_.Fake->ValuesOf(platform::RegistryRoot::LocalMachine, kRunKeyPath)->size(), 1u);
  }
}

TEST_F(AutostartTest, SwitchingOffDeletesTheEntryAndFailsWhenItIsMissing) {
  ASSERT_TRUE(SetRunValue(*registry_.Registry, module_, true));
  EXPECT_TRUE(SetRunValue(*registry_.Registry, module_, false));
  std::string data = "untouched";
  // After the delete, the read reports not found and leaves the output string untouched.
  EXPECT_EQ(ReadEntry(data), platform::kRegistryNotFound);
  EXPECT_EQ(data, "untouched");
  // Deleting a value that is not there reports failure.
  EXPECT_FALSE(SetRunValue(*registry_.Registry, module_, false));
}

TEST_F(AutostartTest, RegisteredMeansAnEntryThatStartsThisExecutable) {
  EXPECT_FALSE(RunValueRegistered(*registry_.Registry, module_));
  ASSERT_TRUE(SetRunValue(*registry_.Registry, module_, true));
  EXPECT_TRUE(RunValueRegistered(*registry_.Registry, module_));
  // The value names the old place, so it no longer counts as registered for this executable.
  module_.ExecutablePath = "D:\\Moved\\Kavelin.exe";
  EXPECT_FALSE(RunValueRegistered(*registry_.Registry, module_));
}

TEST_F(AutostartTest, UnknownExecutablePathWritesNothing) {
  module_.ExecutablePath.reset();
  // With no executable path known, nothing is written and the call fails.
  EXPECT_FALSE(SetRunValue(*registry_.Registry, module_, true));
  std::string data;
  EXPECT_NE(ReadEntry(data), platform::kRegistrySuccess);
}

TEST_F(AutostartTest, WithoutWriteRightsBothDirectionsFail) {
  // DenyWrites exists only on the fake, so the test is skipped on the other registry.
  if (!registry_.Fake) GTEST_SKIP() << "needs the fake registry";
  ASSERT_TRUE(SetRunValue(*registry_.Registry, module_, true));
  // With writes denied, both switching on and switching off fail.
  registry_.Fake->DenyWrites = true;
  EXPECT_FALSE(SetRunValue(*registry_.Registry, module_, true));
  EXPECT_FALSE(SetRunValue(*registry_.Registry, module_, false));
  // What is registered can still be read, and it is this executable.
  EXPECT_TRUE(RunValueRegistered(*registry_.Registry, module_));
}

// The choice between the logon task and the Run value, against fakes.
struct AutostartPlaceTest : ::testing::Test {
  void SetUp() override {
    Module.ExecutablePath = kExe;
    // Every test starts with the executable judged admin-only, without which MayStartAtLogon would
    // block all registration.
    Paths.Paths[kExe] = platform::fake::FakePathSecurityReader::AdminOnly();
  }
  AutostartPlaces Places(bool elevated, std::string account = "PC\\user") {
    return {Registry, Module, Tasks, Paths, elevated, std::move(account)};
  }
  bool RunValueThere() { return RunValueRegistered(Registry, Module); }

  platform::fake::FakeRegistry Registry;
  platform::fake::FakeModuleInfo Module;
  platform::fake::FakeTaskScheduler Tasks;
  platform::fake::FakePathSecurityReader Paths;
};

TEST_F(AutostartPlaceTest, TheTaskStartsThisExecutableAtTheUsersLogonWithHighestPrivilegesAndNoLimits) {
  // The backslash of the account becomes a hyphen in the task name.
  EXPECT_EQ(LogonTaskName("PC\\user"), "Kavelin (PC-user)");
  // The ampersand in the path and the apostrophe in the account must come out as XML escapes in
  // the fragments below.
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
    const char* What;
    bool Elevated;
    const char* Account;
    bool SchedulerWorks;
    bool Task;  // what is registered after switching on
    bool Run;
  };
  const Case cases[] = {
      {"elevated: the task", true, "PC\\user", true, true, false},
      {"not elevated: the Run value", false, "PC\\user", true, false, true},
      {"no scheduler: the Run value", true, "PC\\user", false, false, true},
      {"no account: the Run value", true, "", true, false, true},
  };
  for (const auto& c : cases) {
    // Both places are cleared and the scheduler set up before each case.
    Tasks.Tasks.clear();
    (void)SetRunValue(Registry, Module, false);
    Tasks.Unavailable = !c.SchedulerWorks;
    const AutostartPlaces places = Places(c.Elevated, c.Account);
    // Switching on succeeds in every case. The task is made only when elevated, with a working
    // scheduler and a non-empty account; otherwise the Run value is written.
    EXPECT_TRUE(SetAutoStartup(places, true)) << c.What;
    EXPECT_EQ(Tasks.Tasks.count("Kavelin (PC-user)"), c.Task ? 1u : 0u) << c.What;
    EXPECT_EQ(RunValueThere(), c.Run) << c.What;
    EXPECT_TRUE(AutoStartupRegistered(places)) << c.What;
    // A scheduler that cannot be asked cannot say that no task is left.
    EXPECT_EQ(SetAutoStartup(places, false), c.SchedulerWorks) << c.What;
    EXPECT_TRUE(Tasks.Tasks.empty()) << c.What;
    EXPECT_FALSE(RunValueThere()) << c.What;
    EXPECT_FALSE(AutoStartupRegistered(places)) << c.What;
  }
}

TEST_F(AutostartPlaceTest, TheTaskReplacesARunValueAndAnUnelevatedCopyStillSeesAndRemovesTheTask) {
  ASSERT_TRUE(SetAutoStartup(Places(false), true));
  ASSERT_TRUE(RunValueThere());
  // An elevated switch-on replaces the Run value written by the unelevated one.
  ASSERT_TRUE(SetAutoStartup(Places(true), true));
  EXPECT_FALSE(RunValueThere());
  EXPECT_EQ(Tasks.Tasks.size(), 1u);

  // Started later without elevation: the box shows the task, and clearing it
  // removes what it can.
  EXPECT_TRUE(AutoStartupRegistered(Places(false)));
  // Switching off unelevated still deletes the task and reports success.
  EXPECT_TRUE(SetAutoStartup(Places(false), false));
  EXPECT_TRUE(Tasks.Tasks.empty());
}

TEST_F(AutostartPlaceTest, NothingIsRegisteredForAnExecutableOthersCanChange) {
  struct Case {
    const char* What;
    void (*Change)(platform::PathSecurity&);
  };
  const Case cases[] = {
      {"users may write its folder",
       [](platform::PathSecurity& p) {
         // Modify on the executable's folder (the same mask as kModify in the path tests).
         p.Chain[1].Allowed.push_back({platform::Trustee::Other, 0x0013'01BF});
       }},
      {"a user owns it", [](platform::PathSecurity& p) { p.Chain[0].Owner = platform::Trustee::Other; }},
      {"on a share",
       [](platform::PathSecurity& p) {
         p = {true, {}};
       }},
      {"unreadable", nullptr},
  };
  for (const auto& c : cases) {
    // A null change erases the path's facts, so the reader has nothing and the path is unreadable.
    if (c.Change != nullptr) {
      Paths.Paths[kExe] = platform::fake::FakePathSecurityReader::AdminOnly();
      c.Change(Paths.Paths[kExe]);
    } else {
      Paths.Paths.erase(kExe);
    }
    for (const bool elevated : {true, false}) {
      // Neither elevated nor unelevated may start at logon, and switching on registers nothing in
      // either place.
      EXPECT_FALSE(MayStartAtLogon(Places(elevated))) << c.What;
      EXPECT_FALSE(SetAutoStartup(Places(elevated), true)) << c.What;
      EXPECT_TRUE(Tasks.Tasks.empty()) << c.What;
      EXPECT_FALSE(RunValueThere()) << c.What;
    }
  }
  // The copy installed for all users is registered by its own path.
  EXPECT_TRUE(RegisterLogonTask(Places(true), "C:\\Program Files\\Kavelin\\Kavelin.exe"));
  EXPECT_NE(Tasks.Tasks.at("Kavelin (PC-user)").find("<Command>&quot;C:\\Program Files\\Kavelin\\Kavelin.exe&quot;"),
            std::string::npos);
  EXPECT_FALSE(RegisterLogonTask(Places(false), "C:\\Program Files\\Kavelin\\Kavelin.exe"));
}

// A Run value an earlier version left for this executable in a folder others
// can change is removed by an elevated Kavelin at start; one in an admin-only
// folder, one for another executable, the copy installed for all users and
// an unelevated Kavelin (which could not remove it) leave it be.
TEST_F(AutostartPlaceTest, AStaleRunValueForAnExecutableOthersCanChangeIsRemovedAtStart) {
  const struct Case {
    const char* What;
    bool OthersCanChange;
    bool Elevated;
    bool InstallCopy;
    bool ForThisExe;
    bool Removed;
  } cases[] = {
      {"others can change it", true, true, false, true, true},
      {"admin-only folder", false, true, false, true, false},
      {"not elevated", true, false, false, true, false},
      {"the copy installed for all users", true, true, true, true, false},
      {"another executable's value", true, true, false, false, false},
  };
  for (const Case& c : cases) {
    // Facts are reset each case; a user owning the file is enough for others to change it.
    Paths.Paths[kExe] = platform::fake::FakePathSecurityReader::AdminOnly();
    if (c.OthersCanChange) Paths.Paths[kExe].Chain[0].Owner = platform::Trustee::Other;
    std::unique_ptr<platform::RegistryKey> key;
    ASSERT_EQ(Registry.CreateKey(platform::RegistryRoot::LocalMachine, kRunKeyPath, key), platform::kRegistrySuccess);
    // AutoStartupCommand(kExe) is the value in the same form SetRunValue writes; the other case
    // names another path.
    ASSERT_EQ(key->SetString("Kavelin", c.ForThisExe ? AutoStartupCommand(kExe) : "\"D:\\Other\\Kavelin.exe\" /Min"),
              platform::kRegistrySuccess);
    // Only an elevated start removes the value, and only when it names this executable, others can
    // change that executable, and this is not the copy installed for all users.
    EXPECT_EQ(RemoveStaleRunValue(Places(c.Elevated), c.InstallCopy), c.Removed) << c.What;
    std::string left;
    // The value is gone exactly when removal was reported.
    EXPECT_EQ(key->GetString("Kavelin", left) == platform::kRegistrySuccess, !c.Removed) << c.What;
  }
}

// This user's logon task left by an earlier version, read from the
// scheduler's store: deleted at an elevated start when the program it starts
// lies where others can change it; left when that program is admin-only, is
// the copy installed for all users, cannot be told, or the store cannot be
// read; never looked at unelevated.
TEST_F(AutostartPlaceTest, AStaleLogonTaskForAProgramOthersCanChangeIsDeletedAtStart) {
  // kOther has no facts in the reader, so it is not judged admin-only, and its task is deleted.
  // kAdminOnly gets admin-only facts, and kInstalled lies in the install folder.
  constexpr const char* kOther = "D:\\Tools\\Kavelin.exe";
  constexpr const char* kAdminOnly = "C:\\Program Files\\Tools\\Kavelin.exe";
  constexpr const char* kInstalled = "C:\\Program Files\\Kavelin\\Kavelin.exe";
  const struct Case {
    const char* What;
    std::string Xml;
    bool Elevated;
    bool StoreUnreadable;
    bool Deleted;
  } cases[] = {
      {"this executable, others can change it", LogonTaskXml(kExe, "PC\\user"), true, false, true},
      {"another copy others can change", LogonTaskXml(kOther, "PC\\user"), true, false, true},
      {"a program in an admin-only folder", LogonTaskXml(kAdminOnly, "PC\\user"), true, false, false},
      {"the copy installed for all users", LogonTaskXml(kInstalled, "PC\\user"), true, false, false},
      {"no command kept (Wine)", "<Task><Actions><Exec></Exec></Actions></Task>", true, false, false},
      {"an environment variable", "<Task><Exec><Command>%ProgramFiles%\\K.exe</Command></Exec></Task>", true, false,
       false},
      {"an unknown escape", "<Task><Exec><Command>C:\\a&#x41;.exe</Command></Exec></Task>", true, false, false},
      {"the store cannot be read", LogonTaskXml(kExe, "PC\\user"), true, true, false},
      {"not elevated", LogonTaskXml(kExe, "PC\\user"), false, false, false},
  };
  platform::fake::FakeInstallFolder install;
  // This programs folder is what RunsInstalledForAllUsers measures kInstalled against.
  install.Programs = "C:\\Program Files";
  for (const Case& c : cases) {
    Paths.Paths[kExe] = platform::fake::FakePathSecurityReader::AdminOnly();
    Paths.Paths[kExe].Chain[0].Owner = platform::Trustee::Other;
    Paths.Paths[kAdminOnly] = platform::fake::FakePathSecurityReader::AdminOnly();
    Tasks.Tasks = {{"Kavelin (PC-user)", c.Xml}};
    Tasks.StoreUnreadable = c.StoreUnreadable;
    // True only when the task was deleted, which the emptied store confirms.
    EXPECT_EQ(RemoveStaleLogonTask(Places(c.Elevated), install), c.Deleted) << c.What;
    EXPECT_EQ(Tasks.Tasks.empty(), c.Deleted) << c.What;
  }
  Tasks.Tasks.clear();  // none registered: nothing to do
  Tasks.StoreUnreadable = false;
  // With no task registered, nothing is deleted and the result is false.
  EXPECT_FALSE(RemoveStaleLogonTask(Places(true), install));
}

TEST(TaskProgramPathTest, TheCommandIsReadBackAsItWasWritten) {
  for (const char* path : {"C:\\A & B\\Kavelin.exe", "C:\\程序\\K<'>.exe"}) {
    // TaskProgramPath undoes the escaping of LogonTaskXml and its quotes, for an ampersand, angle
    // brackets and an apostrophe.
    EXPECT_EQ(TaskProgramPath(LogonTaskXml(path, "PC\\user")), path);
  }
  // Whitespace around an unquoted command is trimmed.
  EXPECT_EQ(TaskProgramPath("<Command>  C:\\K.exe \r\n</Command>"), "C:\\K.exe");
  // A command with more than one quoted part, or with no closing tag, gives an empty path.
  EXPECT_EQ(TaskProgramPath("<Command>\"C:\\a\" \"b\"</Command>"), "");
  EXPECT_EQ(TaskProgramPath("<Command>C:\\K.exe"), "");
}

TEST(InstalledForAllUsersTest, TheCopyIsTheOneInTheFolderMadeInTheProgramsFolder) {
  platform::fake::FakeInstallFolder install;
  install.Programs = "C:\\Program Files";
  const struct Case {
    const char* Path;
    bool Installed;
  } cases[] = {
      {"C:\\Program Files\\Kavelin\\Kavelin.exe", true},   {"c:\\program files\\KAVELIN\\renamed.exe", true},
      {"C:\\Program Files\\Kavelin2\\Kavelin.exe", false}, {"C:\\Program Files\\Kavelin\\sub\\Kavelin.exe", false},
      {"C:\\Users\\me\\Kavelin\\Kavelin.exe", false},
  };
  // The executable must lie directly in the program's folder under the programs folder, matched
  // without regard to case. Its own file name does not matter, but a similarly named folder or a
  // subfolder does not count.
  for (const Case& c : cases) EXPECT_EQ(RunsInstalledForAllUsers(install, c.Path), c.Installed) << c.Path;
  install.Programs.clear();  // the programs folder cannot be had
  // When the programs folder is unknown, no path counts as the installed copy.
  EXPECT_FALSE(RunsInstalledForAllUsers(install, "C:\\Program Files\\Kavelin\\Kavelin.exe"));
}

TEST_F(AutostartPlaceTest, ATaskThatCouldNotBeDeletedIsNotReportedAsRemoved) {
  ASSERT_TRUE(SetAutoStartup(Places(true), true));
  Tasks.Unavailable = true;
  // With the scheduler unavailable, switching off fails and the task is left.
  // AutoStartupRegistered still reports it once the scheduler answers again.
  EXPECT_FALSE(SetAutoStartup(Places(true), false));
  Tasks.Unavailable = false;
  EXPECT_TRUE(AutoStartupRegistered(Places(true)));
}

}  // namespace
}  // namespace kavelin
