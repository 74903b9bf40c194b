// The end of the run with a write held up. Host only: run under Wine, this
// case left the Wine session so that ctest waited for ever at the end of a
// later test program, though every case passed (the cause inside Wine was
// not found).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "common/whole_file_writer.h"
#include "platform/fake/fake_file_system.h"

namespace kavelin {
namespace {

using platform::fake::FakeFileSystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kBook = "C:\\Kavelin\\Sha256.dat";
constexpr const char* kFresh = "C:\\Kavelin\\Sha256.dat.new";

// The files a writer's thread works with, told gone when that thread lets go of them.
class FilesOfTheThread final : public platform::FileSystem {
 public:
  FilesOfTheThread(FakeFileSystem& files, std::shared_ptr<std::atomic<bool>> gone) noexcept
      : files_(files), gone_(std::move(gone)) {}
  ~FilesOfTheThread() override { gone_->store(true); }
  FilesOfTheThread(const FilesOfTheThread&) = delete;
  FilesOfTheThread& operator=(const FilesOfTheThread&) = delete;

  std::unique_ptr<platform::File> Open(const std::string& path, platform::FileAccess access,
                                       platform::FileCreation creation) noexcept override {
    return files_.Open(path, access, creation);
  }
  platform::ProgramFileOpen OpenProgramFile(const std::string& path,
                                            std::unique_ptr<platform::File>& file) noexcept override {
    return files_.OpenProgramFile(path, file);
  }
  bool PathExists(const std::string& path) noexcept override { return files_.PathExists(path); }
  bool GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept override {
    return files_.GetAttributes(path, attributes);
  }
  bool SetAttributes(const std::string& path, std::uint32_t attributes) noexcept override {
    return files_.SetAttributes(path, attributes);
  }
  bool MakeDirectory(const std::string& path) noexcept override { return files_.MakeDirectory(path); }
  bool RemoveEmptyDirectory(const std::string& path) noexcept override { return files_.RemoveEmptyDirectory(path); }
  bool MoveReplacing(const std::string& from, const std::string& to) noexcept override {
    return files_.MoveReplacing(from, to);
  }

 private:
  FakeFileSystem& files_;
  std::shared_ptr<std::atomic<bool>> gone_;
};

TEST(WholeFileWriterEndTest, TheEndOfTheRunWaitsABoundedTimeForAWriteHeldUp) {
  // The end of the run with a write held up: the writer returns after its
  // bounded wait; its thread, which owns its files, ends once the file lets
  // go, and is waited for here, before the test program can end.
  FakeFileSystem stuck;
  auto threadGone = std::make_shared<std::atomic<bool>>(false);
  {
    WholeFileWriter writer(std::make_unique<FilesOfTheThread>(stuck, threadGone));
    stuck.BlockOpens(kFresh);
    writer.Submit(kBook, "never in place", "rules");
    ASSERT_TRUE(stuck.WaitForBlockedOpen(kFresh, seconds(5)));
  }
  stuck.UnblockOpens(kFresh);
  for (int i = 0; i < 500 && !threadGone->load(); ++i) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_TRUE(threadGone->load());
  EXPECT_EQ(stuck.Contents(kBook), "never in place");  // the last text, written once the file let go
}

}  // namespace
}  // namespace kavelin
