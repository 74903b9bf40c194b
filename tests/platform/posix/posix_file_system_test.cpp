// The host's real disk behind the file seam, as the benchmarks use it.
#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

namespace kavelin {
namespace {

using platform::FileAccess;
using platform::FileCreation;

class PosixFileSystemTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX in place and creates that folder, so each test works in a folder
  // of its own.
  PosixFileSystemTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kavelin-posix-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  ~PosixFileSystemTest() override {
    std::error_code ignored;
    // Gives f.dat back its write bit before removal, since an assertion may end the test while the
    // file is read-only; the error_code overloads keep the destructor from throwing when the file
    // or folder is missing.
    std::filesystem::permissions(folder_ + "/f.dat", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
  platform::posix::PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, FilesAttributesAndFolders) {
  const std::string path = folder_ + "/f.dat";
  {
    // OpenAlways creates the file in the new folder; the inner scope drops the handle before the
    // attributes change.
    auto file = files_.Open(path, FileAccess::ReadWrite, FileCreation::OpenAlways);
    ASSERT_NE(file, nullptr);
    const std::string text = "hello, disk";
    ASSERT_TRUE(file->WriteAt(0, std::as_bytes(std::span(text.data(), text.size()))));
    // Cutting "hello, disk" to 5 bytes leaves "hello", so a read from offset 1 yields "ello" and
    // got reports 4, not the buffer's 16.
    ASSERT_TRUE(file->Resize(5));
    std::uint64_t size = 0;
    ASSERT_TRUE(file->Size(size));
    EXPECT_EQ(size, 5u);
    char buffer[16] = {};
    std::size_t got = 0;
    ASSERT_TRUE(file->ReadAt(1, std::as_writable_bytes(std::span(buffer)), got));
    EXPECT_EQ(std::string(buffer, got), "ello");
  }

  // Read-only refuses writers, root included, and still lets readers in.
  ASSERT_TRUE(files_.SetAttributes(path, platform::kAttributeReadOnly));
  std::uint32_t attributes = 0;
  ASSERT_TRUE(files_.GetAttributes(path, attributes));
  // Compared exactly, so no other attribute bit may be reported for this plain file.
  EXPECT_EQ(attributes, platform::kAttributeReadOnly);
  EXPECT_EQ(files_.Open(path, FileAccess::ReadWrite, FileCreation::OpenExisting), nullptr);
  EXPECT_NE(files_.Open(path, FileAccess::Read, FileCreation::OpenExisting), nullptr);
  ASSERT_TRUE(files_.SetAttributes(path, platform::kAttributesNormal));
  EXPECT_NE(files_.Open(path, FileAccess::ReadWrite, FileCreation::OpenExisting), nullptr);

  const std::string sub = folder_ + "/sub";
  ASSERT_TRUE(files_.MakeDirectory(sub));
  // A second MakeDirectory on a folder that already exists reports failure.
  EXPECT_FALSE(files_.MakeDirectory(sub));
  ASSERT_TRUE(files_.GetAttributes(sub, attributes));
  EXPECT_EQ(attributes & platform::kAttributeDirectory, platform::kAttributeDirectory);
  EXPECT_EQ(files_.Open(sub, FileAccess::Read, FileCreation::OpenExisting), nullptr) << "a folder is no file";
  EXPECT_TRUE(files_.RemoveEmptyDirectory(sub));
  EXPECT_FALSE(files_.PathExists(sub));
  // OpenExisting on a missing name gives null instead of creating the file.
  EXPECT_EQ(files_.Open(folder_ + "/missing", FileAccess::Read, FileCreation::OpenExisting), nullptr);
}

}  // namespace
}  // namespace kavelin
