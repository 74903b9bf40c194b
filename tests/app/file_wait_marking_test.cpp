// The window thread's calls on Set.ini count as waits on a file while they
// run: the stall relief then lets no held program run for them.
#include "app/file_wait_marking.h"

#include <gtest/gtest.h>

#include <string>

namespace kavelin::app {
namespace {

// A profile file that says, at each call, whether the wait was marked then.
class WatchedProfile final : public platform::ProfileFile {
 public:
  explicit WatchedProfile(const FileWaits& waits) : waits_(waits) {}
  std::int32_t ReadInt(const std::string&, const std::string&, std::int32_t defaultValue,
                       const std::string&) noexcept override {
    MarkedDuringCall = waits_.Waiting();
    return defaultValue;
  }
  bool WriteString(const std::string&, const std::string&, const std::string&, const std::string&) noexcept override {
    MarkedDuringCall = waits_.Waiting();
    return true;
  }
  bool MarkedDuringCall = false;

 private:
  const FileWaits& waits_;
};

TEST(FileWaitMarkingTest, SetIniCallsAreWaitsOnAFileWhileTheyRun) {
  FileWaits waits;
  WatchedProfile profile(waits);
  MarkedProfileFile marked(profile, waits);
  EXPECT_EQ(marked.ReadInt("Set", "Protect", 7, "C:\\K\\Set.ini"), 7);
  EXPECT_TRUE(profile.MarkedDuringCall);
  profile.MarkedDuringCall = false;
  EXPECT_TRUE(marked.WriteString("Set", "Protect", "1", "C:\\K\\Set.ini"));
  EXPECT_TRUE(profile.MarkedDuringCall);
  EXPECT_FALSE(waits.Waiting());
}

}  // namespace
}  // namespace kavelin::app
