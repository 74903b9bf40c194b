// What the user decided is done whatever fails along the way; each failure
// the prompt goes on without leaves one line in the diagnostics naming it
// and the process or file concerned.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "prompt_fixture.h"
#include "support/recorded_diagnostics.h"

namespace kavelin::test {
namespace {

using platform::fake::FileOperation;

constexpr const char* kApp = "C:\\Tools\\App.exe";
constexpr const char* kLauncher = "C:\\Tools\\Launcher.exe";

void FailOpening(PromptRig& rig, const char* path) {
  rig.Files.FailWhen = [path](FileOperation op, const std::string& opened) {
    return op == FileOperation::Open && opened == path;
  };
}

TEST(PromptFailureNotesTest, EachFailureOfADecisionLeavesOneLineAndTheDecisionStands) {
  const struct Case {
    const char* Line;  // the line up to where the system's code would follow
    const char* Path;  // what the line ends with; empty when it names no file
    std::function<void(PromptRig&)> Provoke;
    std::function<void(PromptRig&)> Stands;  // what was decided is done all the same
  } cases[] = {
      {"log: opening the log to write a record failed", kLogPath,
       [](PromptRig& rig) {
         FailOpening(rig, kLogPath);
         rig.Decide(PromptOption::Allow);
       },
       [](PromptRig& rig) { EXPECT_TRUE(rig.Processes.Find(700)->Running()); }},
      {"hold: resuming a thread failed, PID 700", "",
       [](PromptRig& rig) {
         rig.Processes.Find(700)->CanSuspend = false;
         rig.Decide(PromptOption::Allow);
       },
       [](PromptRig& rig) { EXPECT_EQ(rig.Logged().size(), 1u); }},
      {"hold: ending a held process failed, PID 700", "",
       [](PromptRig& rig) {
         rig.Processes.Find(700)->CanTerminate = false;
         rig.Decide(PromptOption::Block);
       },
       [](PromptRig& rig) { EXPECT_EQ(rig.Logged().at(0).Mode, LogMode::UserBlockFailed); }},
      {"prompt: ending the parent failed, PID 600", "",
       [](PromptRig& rig) {
         rig.Processes.Find(600)->CanTerminate = false;
         rig.Decide(PromptOption::Block, true);
       },
       [](PromptRig& rig) {
         EXPECT_EQ(rig.Processes.Find(700), nullptr);
         EXPECT_EQ(rig.Logged().at(0).Mode, LogMode::UserBlock);
       }},
      {"rules: opening the rules to write failed", kTrustPath,
       [](PromptRig& rig) {
         FailOpening(rig, kTrustPath);
         rig.Decide(PromptOption::Trust);
       },
       [](PromptRig& rig) { EXPECT_EQ(rig.Logged().at(0).Mode, LogMode::UserTrust); }},
      {"prompt: showing a file in Explorer failed", kApp,
       [](PromptRig& rig) {
         rig.Shell.Refuses = true;
         rig.Prompt.ClickPath(PanelText::FileName);
       },
       [](PromptRig& rig) { EXPECT_TRUE(rig.Prompt.PromptOpen()); }},
  };
  for (const Case& c : cases) {
    PromptRig rig;
    rig.Intercept(700, 600, kApp, kLauncher);
    const RecordedDiagnostics diagnostics;
    c.Provoke(rig);
    rig.Files.FailWhen = nullptr;
    c.Stands(rig);
    diagnostics.ExpectOneLine(c.Line, c.Path);
  }
}

}  // namespace
}  // namespace kavelin::test
