#include "facts/errand_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/fake/fake_file_system.h"

namespace kavelin {
namespace {

using std::chrono::milliseconds;

class FakeErrandPlatform final : public ErrandPlatform {
 public:
  platform::FileSystem& Files() noexcept override { return files_; }
  platform::FileVersionInfo& Versions() noexcept override { return *versions_; }

 private:
  platform::fake::FakeFileSystem files_;
  std::unique_ptr<platform::FileVersionInfo> versions_ = platform::NewFileVersionInfo(files_);
};

// Stands for a file another program holds up: an errand waits on it until
// the test lets go. Shared with the errands, which may outlive a test's frame.
struct HeldUpFile {
  std::mutex Lock;
  std::condition_variable Changed;
  bool LetGo = false;
  void Wait() {
    std::unique_lock lock(Lock);
    Changed.wait(lock, [this] { return LetGo; });
  }
  void Release() {
    const std::lock_guard lock(Lock);
    LetGo = true;
    Changed.notify_all();
  }
};

ErrandThreads::MakePlatform MakeFake() {
  return [] { return std::make_unique<FakeErrandPlatform>(); };
}

// Waits for the busy threads to finish; false when they did not within 5 s.
bool AllIdle(const ErrandThreads& errands) {
  for (int i = 0; i < 500 && errands.Busy() != 0; ++i) std::this_thread::sleep_for(milliseconds(10));
  return errands.Busy() == 0;
}

TEST(ErrandThreadsTest, AnErrandDoneInTimeIsSeenByItsCallerWhoseWaitCountsAsAFileWait) {
  FileWaits waits;
  ErrandThreads errands(MakeFake(), &waits);
  auto seen = std::make_shared<std::atomic<int>>(0);
  auto markedMeanwhile = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(errands.RunWithin(std::chrono::seconds(5), [seen, markedMeanwhile, &waits](ErrandPlatform& platform) {
    markedMeanwhile->store(waits.Waiting());
    seen->store(platform.Files().PathExists("C:\\none") ? 2 : 1);
  }));
  EXPECT_EQ(seen->load(), 1);
  EXPECT_TRUE(markedMeanwhile->load());
  EXPECT_FALSE(waits.Waiting());
  EXPECT_EQ(errands.Threads(), 1u);
}

// A file held up costs one deadline; the next errand takes another thread;
// with every thread held up an errand is refused without being run; once the
// file lets go the threads serve again.
TEST(ErrandThreadsTest, AHeldUpErrandCostsItsCallerOneDeadlineAndNoMore) {
  ErrandThreads errands(MakeFake(), nullptr, 2);
  auto file = std::make_shared<HeldUpFile>();
  auto ran = std::make_shared<std::atomic<int>>(0);
  const auto heldUp = [file, ran](ErrandPlatform&) {
    file->Wait();
    ++*ran;
  };
  const auto quick = [ran](ErrandPlatform&) { ++*ran; };

  // Each held-up errand finds an idle thread, which takes it well within its deadline.
  ASSERT_TRUE(errands.RunWithin(std::chrono::seconds(5), quick));
  EXPECT_FALSE(errands.RunWithin(milliseconds(500), heldUp));
  EXPECT_TRUE(errands.RunWithin(std::chrono::seconds(5), quick));
  EXPECT_EQ(ran->load(), 2);
  EXPECT_FALSE(errands.RunWithin(milliseconds(500), heldUp));
  EXPECT_EQ(errands.Threads(), 2u);
  EXPECT_EQ(errands.Busy(), 2u);
  EXPECT_FALSE(errands.RunWithin(std::chrono::seconds(5), quick));  // refused: both threads held up

  file->Release();
  ASSERT_TRUE(AllIdle(errands));
  EXPECT_EQ(ran->load(), 4);  // the two held up finished; the refused one never ran
  EXPECT_TRUE(errands.RunWithin(std::chrono::seconds(5), quick));
  EXPECT_EQ(ran->load(), 5);
  EXPECT_EQ(errands.Threads(), 2u);
}

}  // namespace
}  // namespace kavelin
