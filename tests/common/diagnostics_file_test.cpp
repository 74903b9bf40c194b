/*
 * Tests how a diagnostics event is formatted as one line, and how DiagnosticsFile appends lines
 * over a fake file system and fake clock. Once the size limit is reached, the file is moved aside
 * as a single older file, and a line that cannot be written is dropped. diagnostics::Installed
 * sends diagnostics::Note to a sink only within its scope. A note raised from inside that sink is
 * dropped, and notes from several threads each arrive whole.
 */
#include "common/diagnostics_file.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/diagnostics.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_file_system.h"
#include "platform/this_thread.h"

namespace kavelin {
namespace {

using platform::fake::FileOperation;

constexpr const char* kPath = "C:\\K\\Diagnostics.txt";
constexpr const char* kOlderPath = "C:\\K\\Diagnostics.txt.1";

// Splits on '\n' without keeping a trailing empty piece: "a\nb\n" gives {"a", "b"}, "a\nb" gives
// the same, and "" gives no lines.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

TEST(DiagnosticsLineTest, SaysWhenWhichThreadWhatFailedTheCodeAndWhatItConcerns) {
  // The third field never shows in the line. The others give 2026-03-07 09:05:04.021.
  const platform::SystemTime time{2026, 3, 0, 7, 9, 5, 4, 21};
  const struct Case {
    diagnostics::Event Event;
    const char* Line;
  } cases[] = {
      {{.Source = "hold", .What = "resuming a thread failed", .Pid = 42, .Tid = 7, .SystemError = 5},
       "2026-03-07 09:05:04.021 thread 300 hold: resuming a thread failed, PID 42, thread 7, error 5\n"},
      {{.Source = "log", .What = "writing a log record failed", .Path = "C:\\程序\\Log.dat"},
       "2026-03-07 09:05:04.021 thread 300 log: writing a log record failed: C:\\程序\\Log.dat\n"},
      {{.Source = "watch", .What = "reading the command line failed", .Pid = 9, .Status = -1073741790},
       "2026-03-07 09:05:04.021 thread 300 watch: reading the command line failed, PID 9, status 0xC0000022\n"},
  };
  // A status is printed as its 32-bit pattern in hex, so -1073741790 reads 0xC0000022.
  for (const Case& c : cases) EXPECT_EQ(DiagnosticsLine(time, 300, c.Event), c.Line);
}

struct DiagnosticsFileTest : testing::Test {
  platform::fake::FakeFileSystem Files;
  platform::fake::FakeClock Clock;
  // Path "0" has the same length as "1" to "7", so every line in the rotation test is LineSize()
  // long.
  diagnostics::Event Event{.Source = "test", .What = "something failed", .Path = "0"};
  // Uses the same time and thread as writes made from this thread, so a limit can be counted in
  // whole lines.
  std::size_t LineSize() { return DiagnosticsLine(Clock.Now, platform::CurrentThreadId(), Event).size(); }
};

TEST_F(DiagnosticsFileTest, LinesAreAppendedUntilTheLimitThenTheFileMovesAsideAndOnlyOneOlderIsKept) {
  // Room for three lines: the fourth moves them aside, the seventh replaces those.
  DiagnosticsFile file(Files, Clock, kPath, 3 * LineSize() + 1);
  const std::string names[] = {"1", "2", "3", "4", "5", "6", "7"};
  for (const std::string& name : names) {
    Event.Path = name;
    file.Write(Event);
  }
  const auto endings = [](const std::string& text) {
    std::vector<char> last;
    // Each line ends with its one-character Path, which names the write that made it.
    for (const std::string& line : LinesOf(text)) last.push_back(line.back());
    return last;
  };
  EXPECT_EQ(endings(Files.Contents(kPath)), std::vector<char>{'7'});
  EXPECT_EQ(endings(Files.Contents(kOlderPath)), (std::vector<char>{'4', '5', '6'}));
}

TEST_F(DiagnosticsFileTest, AnOlderFileThatCannotBeReplacedMakesTheFileStartAgain) {
  DiagnosticsFile file(Files, Clock, kPath, 2 * LineSize());
  // Every move fails, so the full file can never be set aside. Expect only the newest line and no
  // older file.
  Files.FailWhen = [](FileOperation op, const std::string&) { return op == FileOperation::Move; };
  for (int i = 0; i < 5; ++i) file.Write(Event);
  EXPECT_EQ(LinesOf(Files.Contents(kPath)).size(), 1u);
  EXPECT_FALSE(Files.HasFile(kOlderPath));
}

TEST_F(DiagnosticsFileTest, ALineThatCannotBeWrittenIsDropped) {
  DiagnosticsFile file(Files, Clock, kPath);
  // First an open fails, then a write, and each loses its line. After the failures are cleared,
  // only the third line is present, so no partial text stayed behind.
  for (const FileOperation failing : {FileOperation::Open, FileOperation::Write}) {
    Files.FailWhen = [failing](FileOperation op, const std::string&) { return op == failing; };
    file.Write(Event);
  }
  Files.FailWhen = nullptr;
  file.Write(Event);
  EXPECT_EQ(LinesOf(Files.Contents(kPath)).size(), 1u);
}

// The watch, relief, journal and window threads note at once: every line
// arrives whole.
TEST_F(DiagnosticsFileTest, NotesFromSeveralThreadsAtOnceEachArriveWhole) {
  DiagnosticsFile file(Files, Clock, kPath);
  const diagnostics::Installed installed(file);
  std::vector<std::thread> threads;
  threads.reserve(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) diagnostics::Note({.Source = "test", .What = "something failed", .Path = "C:\\x"});
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<std::string> lines = LinesOf(Files.Contents(kPath));
  // 4 threads × 50 notes each.
  EXPECT_EQ(lines.size(), 200u);
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with(" test: something failed: C:\\x")) << line;
}

// A sink that fails and notes it would write into itself for ever.
class NotingSink final : public diagnostics::Sink {
 public:
  void Write(const diagnostics::Event& event) noexcept override {
    ++Writes;
    // The Note made here, while this sink is writing, is expected to be dropped, so Writes stays
    // at 1.
    diagnostics::Note(event);
  }
  int Writes = 0;
};

TEST(DiagnosticsTest, NotesGoNowhereUntilASinkIsInstalledAndANoteFromTheSinkIsDropped) {
  diagnostics::Note({.Source = "test", .What = "nobody hears this"});
  NotingSink sink;
  {
    const diagnostics::Installed installed(sink);
    diagnostics::Note({.Source = "test", .What = "failed"});
  }
  diagnostics::Note({.Source = "test", .What = "nobody hears this either"});
  EXPECT_EQ(sink.Writes, 1);
}

}  // namespace
}  // namespace kavelin
