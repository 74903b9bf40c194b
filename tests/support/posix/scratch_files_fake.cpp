/*
 * On the host, the scratch area is one folder, C:\Scratch, in an in-memory fake file system.
 */
#include <span>
#include <stdexcept>

#include "support/scratch_files.h"

namespace kavelin::test {

ScratchFiles::ScratchFiles() : folder_("C:\\Scratch") {
  auto fake = std::make_unique<platform::fake::FakeFileSystem>();
  // Kept before the owning pointer is moved, so Fake() can still reach the fake.
  fake_ = fake.get();
  (void)fake->MakeDirectory(folder_);
  files_ = std::move(fake);
}

ScratchFiles::~ScratchFiles() = default;

#include "support/scratch_files_common.inc"

}  // namespace kavelin::test
