// Kavelin's files are opened without waiting on another program's oplock,
// and otherwise as CreateFileW opens them.
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <cstdint>

#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "support/scratch_files.h"

namespace kavelin {
namespace {

using platform::FileAccess;
using platform::FileCreation;

// A program that opens Trust.dat, takes a batch oplock on it and never
// acknowledges its break would hold every later open of the file up for as
// long as it likes. Kavelin's open gives up instead, as on a file another
// program has open, and opens again once that program lets go. Where the
// system grants no oplocks (Wine), there is nothing to hold the file up with.
TEST(OplockFreeOpenWin32Test, AnOpenGivesUpOnAFileAnotherProgramHoldsUpWithAnOplock) {
  test::ScratchFiles scratch;
  scratch.Write("Trust.dat", "rules");
  const std::string path = scratch.PathOf("Trust.dat");
  std::wstring wide;
  ASSERT_TRUE(platform::win32::WidenPath(path, wide));
  platform::win32::UniqueFileHandle holder(::CreateFileW(wide.c_str(), GENERIC_READ,
                                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                         nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  ASSERT_TRUE(holder);
  const platform::win32::UniqueKernelHandle broken(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(broken);
  OVERLAPPED overlapped{};
  overlapped.hEvent = broken.Get();
  if (::DeviceIoControl(holder.Get(), FSCTL_REQUEST_BATCH_OPLOCK, nullptr, 0, nullptr, 0, nullptr, &overlapped) ||
      ::GetLastError() != ERROR_IO_PENDING) {
    GTEST_SKIP() << "this system grants no oplock (error " << ::GetLastError() << ")";
  }

  ::SetLastError(0);
  EXPECT_EQ(scratch.Files().Open(path, FileAccess::ReadWrite, FileCreation::OpenExisting), nullptr);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Asked to cut the file, an open given up has not cut it.
  EXPECT_EQ(scratch.Files().Open(path, FileAccess::Write, FileCreation::CreateAlways), nullptr);

  holder.Reset();  // the program lets go
  EXPECT_EQ(::WaitForSingleObject(broken.Get(), 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(scratch.Read("Trust.dat"), "rules");
  EXPECT_NE(scratch.Files().Open(path, FileAccess::ReadWrite, FileCreation::OpenExisting), nullptr);
}

// The native open keeps what each kind of opening means.
TEST(OplockFreeOpenWin32Test, EachCreationOpensAsBefore) {
  test::ScratchFiles scratch;
  platform::FileSystem& files = scratch.Files();
  scratch.Write("kept.dat", "kept");
  scratch.Write("cut.dat", "to be cut");
  ASSERT_TRUE(files.MakeDirectory(scratch.PathOf("folder")));

  ::SetLastError(0);
  EXPECT_EQ(files.Open(scratch.PathOf("missing.dat"), FileAccess::Read, FileCreation::OpenExisting), nullptr);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(files.Open(scratch.PathOf("folder"), FileAccess::Read, FileCreation::OpenExisting), nullptr);
  EXPECT_EQ(files.Open(scratch.PathOf("folder"), FileAccess::Write, FileCreation::CreateAlways), nullptr);

  std::uint64_t size = 0;
  const auto kept = files.Open(scratch.PathOf("kept.dat"), FileAccess::ReadWrite, FileCreation::OpenAlways);
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->Size(size));
  EXPECT_EQ(size, 4u);
  const auto made = files.Open(scratch.PathOf("made.dat"), FileAccess::Write, FileCreation::OpenAlways);
  ASSERT_NE(made, nullptr);
  const auto cut = files.Open(scratch.PathOf("cut.dat"), FileAccess::Write, FileCreation::CreateAlways);
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(cut->Size(size));
  EXPECT_EQ(size, 0u);
}

}  // namespace
}  // namespace kavelin
