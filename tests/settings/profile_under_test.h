#pragma once
// The profile API the settings tests run against: the host's INI layer over
// the scratch file system, the system's own API under Windows. The same tests
// thus hold the host layer to what Windows does.

#include <memory>
#include <string>

#include "platform/profile_file.h"
#include "support/scratch_files.h"

namespace kavelin::test {

[[nodiscard]] std::unique_ptr<platform::ProfileFile> ProfileUnderTest(ScratchFiles& scratch);

// The scratch folder itself, as the program's directory.
[[nodiscard]] inline std::string ScratchFolder(const ScratchFiles& scratch) {
  std::string folder = scratch.PathOf("");
  folder.pop_back();
  return folder;
}

}  // namespace kavelin::test
