#include "common/diagnostics_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/diagnostics_file.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_system.h"

namespace kavelin {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPath = "C:\\K\\Diagnostics.txt";

// What each line says after its time and thread.
std::vector<std::string> WhatLinesSay(const std::string& text) {
  std::vector<std::string> said;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    const std::size_t thread = line.find(" thread ");
    said.push_back(line.substr(line.find(' ', thread + 8) + 1));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return said;
}

struct DiagnosticsQueueTest : testing::Test {
  platform::fake::FakeFileSystem Files;
  platform::fake::FakeClock Clock;
  DiagnosticsFile File{Files, Clock, kPath};
  static void NoteAbout(const char* path) { diagnostics::Note({.Source = "test", .What = "failed", .Path = path}); }
};

// Another program holds Diagnostics.txt up (an oplock it does not let go
// of): whoever notes goes on at once, the queue keeps what it has room for,
// and how many lines found it full is told once the file takes lines again.
TEST_F(DiagnosticsQueueTest, ANoteNeverWaitsForAHeldUpFileAndLinesThatFindTheQueueFullAreCounted) {
  Files.BlockOpens(kPath);
  DiagnosticsQueue queue(File, Clock, 3);
  const diagnostics::Installed installed(queue);
  NoteAbout("1");  // the writer takes it and waits on the file
  EXPECT_TRUE(Files.WaitForBlockedOpen(kPath, 10s));
  for (const char* path : {"2", "3", "4", "5", "6", "7"}) NoteAbout(path);
  Files.UnblockOpens(kPath);
  ASSERT_TRUE(queue.Flush(10s));
  EXPECT_EQ(WhatLinesSay(Files.Contents(kPath)),
            (std::vector<std::string>{"test: failed: 1", "test: failed: 2", "test: failed: 3", "test: failed: 4",
                                      "diagnostics: 3 lines dropped: the queue was full"}));
}

TEST_F(DiagnosticsQueueTest, LinesStillQueuedAtTheEndAreWrittenInTheOrderNoted) {
  Files.BlockOpens(kPath);
  {
    DiagnosticsQueue queue(File, Clock);
    const diagnostics::Installed installed(queue);
    NoteAbout("1");
    EXPECT_TRUE(Files.WaitForBlockedOpen(kPath, 10s));
    NoteAbout("2");
    NoteAbout("3");
    Files.UnblockOpens(kPath);
  }
  EXPECT_EQ(WhatLinesSay(Files.Contents(kPath)),
            (std::vector<std::string>{"test: failed: 1", "test: failed: 2", "test: failed: 3"}));
}

}  // namespace
}  // namespace kavelin
