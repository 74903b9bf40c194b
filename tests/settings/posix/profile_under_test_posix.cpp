/*
 * On POSIX hosts, the settings tests get the INI profile layer working over the scratch files.
 */
#include "settings/profile_under_test.h"
#include "platform/posix/ini_profile_file.h"

namespace kavelin::test {

std::unique_ptr<platform::ProfileFile> ProfileUnderTest(ScratchFiles& scratch) {
  return std::make_unique<platform::posix::IniProfileFile>(scratch.Files());
}

}  // namespace kavelin::test
