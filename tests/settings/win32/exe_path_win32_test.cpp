/*
 * Checks that the executable path comes from the real module information: the running test
 * executable, which exists on disk.
 */
#include <gtest/gtest.h>

#include "common/file_exists.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_module_info.h"
#include "settings/autostart.h"

namespace kavelin {
namespace {

TEST(ExePathTest, IsTheRunningExecutable) {
  platform::win32::Win32ModuleInfo module;
  const std::string path = GetExePath(module);
  EXPECT_TRUE(path.ends_with("\\kavelin_settings_tests.exe")) << path;
  platform::win32::Win32FileSystem files;
  EXPECT_TRUE(FileExists(files, path)) << path;
}

}  // namespace
}  // namespace kavelin
