/*
 * Checks how Windows image paths are normalised, and how a process's image path and command line
 * are read through fake processes, paths and a message pump. NormalizeImagePath takes its Windows
 * directory and its short-to-long path map from the fake paths. GetProcessImagePath and
 * WaitForImagePath normalise whatever the fake processes return. The wait also records its pauses
 * in the pump, so the tests can count queries and waits.
 */
#include <gtest/gtest.h>

#include "platform/fake/fake_message_pump.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_system_paths.h"
#include "watch/image_path.h"
#include "watch/process_facts.h"

namespace kavelin {
namespace {

using namespace std::string_literals;

TEST(NormalizeImagePathTest, PrefixesSystemRootCaseAndLongForm) {
  platform::fake::FakeSystemPaths paths;
  paths.WindowsDir = "C:\\WINDOWS";
  paths.AddPath("C:\\Windows\\system32\\winlogon.exe");
  paths.AddPath("C:\\WINDOWS\\System32\\smss.exe");
  // The two-argument AddPath maps a short spelling to its long form. Each spelling the cases feed
  // in is registered separately.
  paths.AddPath("c:\\progra~1\\app\\app.exe", "C:\\Program Files\\app\\app.exe");
  paths.AddPath("C:\\PROGRA~1\\app\\app.exe", "C:\\Program Files\\app\\app.exe");
  struct Case {
    std::string In, Out;
  } cases[] = {
      {"\\??\\C:\\Windows\\system32\\winlogon.exe", "C:\\Windows\\system32\\winlogon.exe"},
      {"\\\\?\\C:\\Windows\\system32\\winlogon.exe", "C:\\Windows\\system32\\winlogon.exe"},
      {"\\SystemRoot\\System32\\smss.exe", "C:\\WINDOWS\\System32\\smss.exe"},
      {"\\SYSTEMROOT\\x.exe", "C:\\WINDOWS\\x.exe"},
      {"\\SystemRootX\\a.exe", "\\SystemRootX\\a.exe"},
      {"\\systemroot", "\\systemroot"},     // eleven characters: not a path below it
      {"\\systemroot\\", "C:\\WINDOWS\\"},  // twelve
      {"c:\\progra~1\\app\\app.exe", "C:\\Program Files\\app\\app.exe"},
      {"c:\\missing\\\\??\\b.exe", "C:\\missing\\b.exe"},  // every occurrence, not only at the start
      {"d:\\no\\such\\file.exe", "D:\\no\\such\\file.exe"},
      {"\\Device\\HarddiskVolume1\\x.exe", "\\Device\\HarddiskVolume1\\x.exe"},
      {"\\??\\\\\\?\\c:\\nested.exe", "C:\\nested.exe"},
      {"\\\\?\\UNC\\srv\\share\\x.exe", "\\\\srv\\share\\x.exe"},  // a share stays a share
      {"\\??\\unc\\srv\\share\\x.exe", "\\\\srv\\share\\x.exe"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeImagePath(paths, c.In), c.Out) << c.In;

  paths.WindowsDir.clear();  // no Windows directory: the prefix goes, nothing replaces it
  EXPECT_EQ(NormalizeImagePath(paths, "\\SystemRoot\\x.exe"), "\\x.exe");
  // GetSystemDir reads SystemDir, so clearing WindowsDir does not affect it.
  EXPECT_EQ(GetSystemDir(paths), "C:\\Windows\\system32");
  paths.SystemDir.clear();
  EXPECT_EQ(GetSystemDir(paths), "");
}

// Each test gets fresh fakes, so query counts and recorded waits start empty.
struct ImagePathFixture : testing::Test {
  platform::fake::FakeProcesses Processes;
  platform::fake::FakeSystemPaths Paths;
  platform::fake::FakeMessagePump Pump;
};

// The image-name query comes first: process 10 resolves even without loader data. The module path
// is the fallback (11). With neither, or for an unknown PID, the result is "(n/a)", and an
// embedded NUL ends the name (13).
TEST_F(ImagePathFixture, ImageNameFirstThenLoaderDataThenNotAvailable) {
  auto& suspended = Processes.Start(10, 1, "\\??\\c:\\setup.exe");
  suspended.ModulePath.clear();  // created suspended: no loader data yet
  auto& older = Processes.Start(11, 1, "");
  older.ModulePath = "c:\\old.exe";
  Processes.Start(12, 1, "").ModulePath.clear();
  Processes.Start(13, 1, "c:\\a.exe\0junk"s);

  EXPECT_EQ(GetProcessImagePath(Processes, Paths, 10), "C:\\setup.exe");
  EXPECT_EQ(GetProcessImagePath(Processes, Paths, 11), "C:\\old.exe");
  EXPECT_EQ(GetProcessImagePath(Processes, Paths, 12), "(n/a)");
  EXPECT_EQ(GetProcessImagePath(Processes, Paths, 13), "C:\\a.exe");
  EXPECT_EQ(GetProcessImagePath(Processes, Paths, 99), "(n/a)");
}

// For 20 there is one first try plus fifty retries, each retry after a pump wait of 100. Process
// 21 is unreadable twice, so it takes three queries and two waits. Process 22 is readable at once
// and never waits.
TEST_F(ImagePathFixture, WaitCountsAttemptsAndWaits) {
  Processes.Start(20, 1, "").ModulePath.clear();                  // never readable
  Processes.Start(21, 1, "c:\\late.exe").UnreadableAttempts = 2;  // readable at the third attempt
  Processes.Start(22, 1, "c:\\now.exe");

  EXPECT_EQ(WaitForImagePath(Processes, Paths, Pump, 20), "(n/a)");
  EXPECT_EQ(Processes.ImageNameQueries[20], 51);
  EXPECT_EQ(Pump.Waits, std::vector<std::uint32_t>(50, 100));

  Pump.Waits.clear();
  EXPECT_EQ(WaitForImagePath(Processes, Paths, Pump, 21), "C:\\late.exe");
  EXPECT_EQ(Processes.ImageNameQueries[21], 3);
  EXPECT_EQ(Pump.Waits.size(), 2u);

  Pump.Waits.clear();
  EXPECT_EQ(WaitForImagePath(Processes, Paths, Pump, 22), "C:\\now.exe");
  EXPECT_TRUE(Pump.Waits.empty());
}

// A character that the ANSI code page lacks becomes "?". A cut at 512 bytes that would split a
// character drops the whole character. An empty line reads "(n/a)", and an unreadable one or a
// missing process reads "".
TEST(CommandLineTest, CutAt512AnsiBytesEmptyMarkedUnreadableEmpty) {
  platform::fake::FakeProcesses processes;
  const std::string chinese = "\"C:\\程序\\app.exe\" /文件 \xF0\x9F\x98\x80";  // the emoji is not in code page 936
  const std::string wide511 = std::string(511, 'a') + "程序";                  // the cut falls inside a character
  struct Case {
    std::optional<std::string> Raw;
    std::string Expected;
  } cases[] = {
      {std::string(600, 'x'), std::string(512, 'x')},
      {chinese, "\"C:\\程序\\app.exe\" /文件 ??"},
      {wide511, std::string(511, 'a')},
      {"a.exe\0hidden"s, "a.exe"},
      {"", "(n/a)"},
      {std::nullopt, ""},
  };
  std::uint32_t pid = 100;
  for (const auto& c : cases) {
    // Each case starts a fresh process from PID 101, so no case sees another's command line.
    processes.Start(++pid, 1, "c:\\x.exe").CommandLine = c.Raw;
    EXPECT_EQ(GetProcessCommandLine(processes, pid), c.Expected) << pid;
  }
  EXPECT_EQ(GetProcessCommandLine(processes, 4242), "");  // no such process
}

}  // namespace
}  // namespace kavelin
