// The trace of process starts on the system it runs on. Wine has the calls of
// a trace session but no kernel process provider: there Kavelin must say so
// once and go on without it. On Windows, elevated, the session runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_process_trace.h"
#include "support/recorded_diagnostics.h"
#include "watch/start_trace.h"

namespace kavelin {
namespace {

using namespace std::chrono_literals;

TEST(ProcessTraceWin32Test, TheTraceRunsOrIsSaidOnceToBeMissing) {
  test::RecordedDiagnostics noted;
  platform::win32::Win32ProcessTrace system;
  const std::string name = "Kavelin Test Trace " + std::to_string(GetCurrentProcessId());
  {
    StartTrace trace(system, name);
    const bool started = trace.Start();
    // A session that starts but cannot be read ends its consumer at once.
    for (int i = 0; i < 200 && trace.Running(); ++i) std::this_thread::sleep_for(10ms);
    if (trace.Running()) {
      EXPECT_TRUE(started);
      EXPECT_TRUE(noted.Lines().empty());
      return;  // Windows, elevated: stopped as the trace ends
    }
    const auto lines = noted.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("trace: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("new processes are seen by the process table alone"), std::string::npos) << lines[0];
  }
  EXPECT_EQ(noted.Lines().size(), 1u);  // stopping says nothing more
}

TEST(ProcessTraceWin32Test, KernelPathsOfADriveGetTheDrivesName) {
  wchar_t device[MAX_PATH] = {};
  ASSERT_NE(QueryDosDeviceW(L"C:", device, MAX_PATH), 0u);
  platform::win32::Win32ProcessTrace system;
  const std::string kernel = platform::win32::Narrow(device) + "\\Windows\\工具.exe";
  std::string path;
  ASSERT_TRUE(system.Win32Path(kernel, path)) << kernel;
  EXPECT_EQ(path, "C:\\Windows\\工具.exe");
  path = "untouched";
  EXPECT_FALSE(system.Win32Path("\\Device\\NoSuchDevice\\x.exe", path));
  EXPECT_EQ(path, "untouched");
  // Another device whose name only begins like the drive's.
  EXPECT_FALSE(system.Win32Path(platform::win32::Narrow(device) + "0\\x.exe", path));
}

}  // namespace
}  // namespace kavelin
