#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/fake/fake_instance_mutex.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_module_info.h"
#include "platform/fake/fake_own_process.h"

namespace kavelin::app {
namespace {

struct Copy {
  explicit Copy(std::shared_ptr<platform::fake::FakeMutexNames> names, std::string exe = "C:\\Tools\\Kavelin.exe")
      : Mutex(std::move(names)) {
    Module.ExecutablePath = std::move(exe);
  }

  std::optional<LaunchState> Start() {
    return RunStartup({Mutex, Process, Module, Boxes}, [this](const std::string& dir) { LoadedFrom.push_back(dir); });
  }

  platform::fake::FakeInstanceMutex Mutex;
  platform::fake::FakeOwnProcess Process;
  platform::fake::FakeModuleInfo Module;
  platform::fake::FakeMessageBoxes Boxes;
  std::vector<std::string> LoadedFrom;
};

TEST(StartupTest, FirstCopyFixesTheLaunchStateAndLoadsTheSettings) {
  auto names = std::make_shared<platform::fake::FakeMutexNames>();
  Copy first(names);
  first.Process.Line = R"("C:\Tools\Kavelin.exe"  /MIN )";
  first.Process.Pid = 1234;

  const auto state = first.Start();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->LaunchArgs, "/min");
  EXPECT_EQ(state->OwnPid, 1234u);
  EXPECT_EQ(state->TrustPath, "C:\\Tools\\Trust.dat");
  EXPECT_EQ(state->LogPath, "C:\\Tools\\Log.dat");
  EXPECT_EQ(first.LoadedFrom, std::vector<std::string>{"C:\\Tools"});
  EXPECT_EQ(first.Process.PrivilegeRequests, 1);
  EXPECT_TRUE(state->DebugPrivilege);
  EXPECT_TRUE(state->Elevated);
  EXPECT_EQ(names->Held.count(kInstanceMutexName), 1u);  // held for the whole run
}

TEST(StartupTest, WithoutAnAdministratorsTokenItStartsAndKnowsIt) {
  auto names = std::make_shared<platform::fake::FakeMutexNames>();
  Copy copy(names);
  copy.Process.IsElevated = false;
  copy.Process.PrivilegeGranted = false;  // asked for, not in the token
  const auto state = copy.Start();
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->Elevated);
  EXPECT_FALSE(state->DebugPrivilege);
}

TEST(StartupTest, SecondCopyEndsBeforeTouchingAnythingAndLeavesTheFirstAlone) {
  auto names = std::make_shared<platform::fake::FakeMutexNames>();
  Copy first(names);
  ASSERT_TRUE(first.Start().has_value());

  Copy second(names);
  EXPECT_FALSE(second.Start().has_value());
  EXPECT_TRUE(second.LoadedFrom.empty());  // no settings read, so none written
  EXPECT_EQ(second.Process.PrivilegeRequests, 0);
  EXPECT_EQ(second.Mutex.Releases, 1);
  EXPECT_EQ(names->Held.count(kInstanceMutexName), 1u);  // the first copy's
  EXPECT_EQ(names->AskedForClass, "frm_Main");
  EXPECT_TRUE(second.Boxes.Calls.empty());  // a running Kavelin: nothing said

  // Once the first copy has let go of the name, a new start succeeds.
  first.Mutex.Release();
  Copy third(names);
  EXPECT_TRUE(third.Start().has_value());
}

TEST(StartupTest, ANameTakenByAProgramThatIsNotKavelinIsToldAndNothingElseIsTouched) {
  auto names = std::make_shared<platform::fake::FakeMutexNames>();
  names->Held.insert(kInstanceMutexName);  // created first by something else
  names->HolderAnswers = false;
  Copy copy(names);
  EXPECT_FALSE(copy.Start().has_value());
  ASSERT_EQ(copy.Boxes.Calls.size(), 1u);
  EXPECT_EQ(copy.Boxes.Calls[0].Text, kNameTakenText);
  EXPECT_TRUE(copy.LoadedFrom.empty());
  EXPECT_EQ(copy.Process.PrivilegeRequests, 0);
}

TEST(StartupTest, FailuresOfSingleStepsDoNotStopStartUp) {
  auto names = std::make_shared<platform::fake::FakeMutexNames>();
  Copy copy(names);
  copy.Mutex.FailCreate = true;
  copy.Process.PrivilegeGranted = false;
  copy.Process.HasCommandLine = false;
  const auto state = copy.Start();
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(state->LaunchArgs, "");
  EXPECT_EQ(copy.LoadedFrom.size(), 1u);
}

TEST(StartupTest, ProgramDirectoryIsThePathBeforeItsLastBackslash) {
  EXPECT_EQ(ProgramDirectoryOf("C:\\A\\B\\Kavelin.exe"), "C:\\A\\B");
  EXPECT_EQ(ProgramDirectoryOf("C:\\Kavelin.exe"), "C:");  // so files at a drive's root read C:\Set.ini
  EXPECT_EQ(ProgramDirectoryOf("\\\\server\\share\\Kavelin.exe"), "\\\\server\\share");
}

}  // namespace
}  // namespace kavelin::app
