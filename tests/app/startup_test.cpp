#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_instance_mutex.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_module_info.h"
#include "platform/fake/fake_own_process.h"
#include "platform/fake/fake_processes.h"

namespace kavelin::app {
namespace {

// A file system and process table the copies share, as on one machine.
struct Machine {
  Machine() { Files->PutFile("C:\\Tools\\Kavelin.exe", "kavelin"); }
  std::shared_ptr<platform::fake::FakeMutexNames> Names = std::make_shared<platform::fake::FakeMutexNames>();
  std::shared_ptr<platform::fake::FakeFileSystem> Files = std::make_shared<platform::fake::FakeFileSystem>();
  platform::fake::FakeProcesses Processes;
};

struct Copy {
  explicit Copy(Machine& machine, std::string exe = "C:\\Tools\\Kavelin.exe")
      : Mutex(machine.Names), Files(machine.Files), Processes(machine.Processes) {
    Module.ExecutablePath = std::move(exe);
  }

  std::optional<LaunchState> Start() {
    return RunStartup({Mutex, Process, Module, Boxes, *Files, Processes},
                      [this](const std::string& dir) { LoadedFrom.push_back(dir); });
  }

  platform::fake::FakeInstanceMutex Mutex;
  platform::fake::FakeOwnProcess Process;
  platform::fake::FakeModuleInfo Module;
  platform::fake::FakeMessageBoxes Boxes;
  std::shared_ptr<platform::fake::FakeFileSystem> Files;
  platform::fake::FakeProcesses& Processes;
  std::vector<std::string> LoadedFrom;
};

TEST(StartupTest, FirstCopyFixesTheLaunchStateAndLoadsTheSettings) {
  Machine machine;
  Copy first(machine);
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
  EXPECT_EQ(machine.Names->Held.count(kInstanceMutexName), 1u);  // held for the whole run
  EXPECT_EQ(state->NameHeldText, "");
}

TEST(StartupTest, WithoutAnAdministratorsTokenItStartsAndKnowsIt) {
  Machine machine;
  Copy copy(machine);
  copy.Process.IsElevated = false;
  copy.Process.PrivilegeGranted = false;  // asked for, not in the token
  const auto state = copy.Start();
  ASSERT_TRUE(state.has_value());
  EXPECT_FALSE(state->Elevated);
  EXPECT_FALSE(state->DebugPrivilege);
}

TEST(StartupTest, SecondCopyOfTheSameFileEndsBeforeTouchingAnythingAndLeavesTheFirstAlone) {
  Machine machine;
  Copy first(machine);
  ASSERT_TRUE(first.Start().has_value());
  machine.Processes.Start(1000, 1, "c:\\tools\\KAVELIN.EXE");  // its window answers
  machine.Names->Answering = {1000};

  Copy second(machine);
  second.Process.Pid = 2000;
  EXPECT_FALSE(second.Start().has_value());
  EXPECT_TRUE(second.LoadedFrom.empty());  // no settings read, so none written
  EXPECT_EQ(second.Process.PrivilegeRequests, 0);
  EXPECT_EQ(second.Mutex.Releases, 1);
  EXPECT_EQ(machine.Names->Held.count(kInstanceMutexName), 1u);  // the first copy's
  EXPECT_EQ(machine.Names->AskedForClass, "frm_Main");
  EXPECT_TRUE(second.Boxes.Calls.empty());  // a running Kavelin: nothing said

  // Once the first copy has let go of the name, a new start succeeds.
  first.Mutex.Release();
  Copy third(machine);
  EXPECT_TRUE(third.Start().has_value());
}

// Whoever holds the name, only a process of this very file keeps Kavelin
// from running; anything else is told, with its PID and image path, and
// Kavelin runs on the form of its name that the holder cannot take.
TEST(StartupTest, ANameHeldByAnythingButThisProgramFileIsToldAndKavelinRunsOnANameOutOfItsReach) {
  struct Case {
    const char* What;
    const char* AnswererImage;  // nullptr: no window answers
    bool NoFileIds;             // a volume without file IDs: the path and the MD5 decide
    bool Elevated;
    bool Runs;
    const char* Told;  // a line of the text, or "" for nothing told
  };
  const Case cases[] = {
      {"this file", "C:\\Tools\\Kavelin.exe", false, true, false, ""},
      {"this file, no file IDs", "C:\\Tools\\Kavelin.exe", true, true, false, ""},
      {"another file", "C:\\Users\\u\\x.exe", false, true, true, "进程 77  C:\\Users\\u\\x.exe"},
      {"a copy of it elsewhere", "C:\\Copy\\Kavelin.exe", false, false, true, "进程 77  C:\\Copy\\Kavelin.exe"},
      {"a copy elsewhere, no file IDs", "C:\\Copy\\Kavelin.exe", true, true, true, "进程 77  C:\\Copy\\Kavelin.exe"},
      {"unreadable image path", "", false, true, true, "进程 77  (路径未知)"},
      {"no answer", nullptr, false, true, true, "却没有正在运行的Kavelin应答"},
      {"no answer, not elevated", nullptr, false, false, true, "却没有正在运行的Kavelin应答"},
  };
  for (const auto& c : cases) {
    Machine machine;
    machine.Files->PutFile("C:\\Copy\\Kavelin.exe", "kavelin");
    machine.Files->PutFile("C:\\Users\\u\\x.exe", "other");
    machine.Files->IdentifyFails = c.NoFileIds;
    machine.Names->Held.insert(kInstanceMutexName);  // created first by the answerer, or by something silent
    if (c.AnswererImage != nullptr) {
      machine.Processes.Start(77, 1, c.AnswererImage);
      machine.Names->Answering = {77};
    }
    Copy copy(machine);
    copy.Process.IsElevated = c.Elevated;
    const auto state = copy.Start();
    ASSERT_EQ(state.has_value(), c.Runs) << c.What;
    EXPECT_TRUE(copy.Boxes.Calls.empty()) << c.What;  // told once protection runs, not here
    if (!c.Runs) {
      EXPECT_TRUE(copy.LoadedFrom.empty()) << c.What;
      EXPECT_EQ(copy.Mutex.HeldName, "") << c.What;
      continue;
    }
    EXPECT_NE(state->NameHeldText.find(c.Told), std::string::npos) << c.What << ": " << state->NameHeldText;
    EXPECT_NE(state->NameHeldText.find("Kavelin照常运行"), std::string::npos) << c.What;
    EXPECT_EQ(copy.Mutex.HeldName, platform::fake::FakeInstanceMutex::OutOfReachName(kInstanceMutexName, c.Elevated))
        << c.What;
    EXPECT_EQ(copy.LoadedFrom, std::vector<std::string>{"C:\\Tools"}) << c.What;
  }
}

TEST(StartupTest, WhenTheNameOutOfReachIsHeldTooKavelinSaysSoAndEnds) {
  Machine machine;
  machine.Names->Held.insert(kInstanceMutexName);
  machine.Names->Held.insert(platform::fake::FakeInstanceMutex::OutOfReachName(kInstanceMutexName, true));
  Copy copy(machine);
  EXPECT_FALSE(copy.Start().has_value());
  ASSERT_EQ(copy.Boxes.Calls.size(), 1u);
  EXPECT_EQ(copy.Boxes.Calls[0].Text, kNameTakenText);
  EXPECT_TRUE(copy.LoadedFrom.empty());
  EXPECT_EQ(copy.Process.PrivilegeRequests, 0);
  EXPECT_EQ(copy.Mutex.HeldName, "");
}

TEST(StartupTest, FailuresOfSingleStepsDoNotStopStartUp) {
  Machine machine;
  Copy copy(machine);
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
