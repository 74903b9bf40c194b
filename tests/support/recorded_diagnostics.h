#pragma once
// Catches what the code under test notes while it lives: each event as the
// line the diagnostics file would write, without the time and thread.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/diagnostics_file.h"

namespace kavelin::test {

class RecordedDiagnostics final : public diagnostics::Sink {
 public:
  RecordedDiagnostics() noexcept : installed_(*this) {}

  void Write(const diagnostics::Event& event) noexcept override {
    try {
      std::string line = DiagnosticsLine({}, 0, event);
      line.erase(0, line.find(" thread 0 ") + 10);
      line.pop_back();  // the newline
      const std::lock_guard lock(mutex_);
      lines_.push_back(std::move(line));
    } catch (...) {
    }
  }

  // Every line so far, "source: what, PID 1, error 5: path", in the order noted.
  [[nodiscard]] std::vector<std::string> Lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

  // Exactly one line was noted: it starts with start and ends with ": path",
  // or names no file when path is empty.
  void ExpectOneLine(const std::string& start, const std::string& path) const {
    const std::vector<std::string> lines = Lines();
    std::string all;
    for (const std::string& line : lines) all += "\n" + line;
    ASSERT_EQ(lines.size(), 1u) << start << all;
    EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
    EXPECT_TRUE(path.empty() ? lines[0].find(": C:") == std::string::npos
                             : lines[0].size() > path.size() && lines[0].ends_with(": " + path))
        << lines[0];
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  diagnostics::Installed installed_;  // last: uninstalled before the lines go
};

}  // namespace kavelin::test
