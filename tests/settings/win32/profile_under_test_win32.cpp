/*
 * Settings tests on Windows get the real Win32 profile-file calls.
 */
#include "settings/profile_under_test.h"
#include "platform/win32/win32_profile_file.h"

namespace kavelin::test {

std::unique_ptr<platform::ProfileFile> ProfileUnderTest(ScratchFiles&) {
  return std::make_unique<platform::win32::Win32ProfileFile>();
}

}  // namespace kavelin::test
