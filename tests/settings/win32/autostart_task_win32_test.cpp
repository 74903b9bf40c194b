// The logon task registered with the system's task scheduler, found by name
// and deleted again.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/win32/win32_own_process.h"
#include "platform/win32/win32_task_scheduler.h"
#include "settings/autostart.h"

namespace kavelin {
namespace {

// Where the scheduler keeps a task of the root folder as a file: in the
// native system folder, which a 32-bit test under 64-bit Windows reaches
// through Sysnative (System32 is redirected for it).
std::wstring TaskFile(const std::wstring& name) {
  BOOL wow64 = FALSE;
  EXPECT_TRUE(::IsWow64Process(::GetCurrentProcess(), &wow64));
  wchar_t folder[MAX_PATH] = {};
  if (wow64) {
    EXPECT_NE(::GetWindowsDirectoryW(folder, MAX_PATH), 0u);
    return std::wstring(folder) + L"\\Sysnative\\Tasks\\" + name;
  }
  EXPECT_NE(::GetSystemDirectoryW(folder, MAX_PATH), 0u);
  return std::wstring(folder) + L"\\Tasks\\" + name;
}

TEST(AutostartTaskWin32Test, TheTaskIsRegisteredFoundAndDeletedByName) {
  platform::win32::Win32TaskScheduler tasks;
  std::string account;
  ASSERT_TRUE(platform::win32::Win32OwnProcess().UserAccount(account));
  RecordProperty("account", account);
  const std::string name = LogonTaskName("TEST\\kavelin-autostart-test");
  (void)tasks.Delete(name);  // a clean start in a reused prefix
  ASSERT_EQ(tasks.Find(name), platform::TaskStatus::NotFound);

  ASSERT_EQ(tasks.Register(name, LogonTaskXml("C:\\Program Files\\Kavelin\\Kavelin.exe", account)),
            platform::TaskStatus::Done);
  EXPECT_EQ(tasks.Find(name), platform::TaskStatus::Done);
  EXPECT_NE(::GetFileAttributesW(TaskFile(L"Kavelin (TEST-kavelin-autostart-test)").c_str()), INVALID_FILE_ATTRIBUTES);
  // Read back from the scheduler's store as text (Wine keeps no actions, so
  // the command itself is checked on the host).
  std::string stored;
  ASSERT_EQ(tasks.ReadStored(name, stored), platform::TaskStatus::Done);
  EXPECT_NE(stored.find("<Task"), std::string::npos) << stored;
  // Registered again: replaced, not doubled.
  EXPECT_EQ(tasks.Register(name, LogonTaskXml("D:\\Kavelin.exe", account)), platform::TaskStatus::Done);

  EXPECT_EQ(tasks.Delete(name), platform::TaskStatus::Done);
  EXPECT_EQ(tasks.Find(name), platform::TaskStatus::NotFound);
  EXPECT_EQ(tasks.Delete(name), platform::TaskStatus::NotFound);
  EXPECT_EQ(tasks.ReadStored(name, stored), platform::TaskStatus::NotFound);
  EXPECT_EQ(::GetFileAttributesW(TaskFile(L"Kavelin (TEST-kavelin-autostart-test)").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace kavelin
