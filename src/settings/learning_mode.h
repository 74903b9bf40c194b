#pragma once
// Learning mode: for a while nothing is held, and every program that would
// have been asked about runs and is remembered for one review at the end.
// It lasts until the local time kept in Set.ini as LearnUntil (absent,
// unreadable or past: off), written the moment it is switched, so that it
// survives a restart.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/profile_file.h"

namespace kavelin {

inline constexpr const char* kLearnUntilKey = "LearnUntil";

// The tray menu's entries.
inline constexpr const char* kLearningMenuText = "学习模式";
inline constexpr const char* kEndLearningText = "结束学习模式";
inline constexpr const char* kReviewLearningText = "查看学习结果";
struct LearningSpan {
  const char* Caption;
  std::int64_t Seconds;
};
inline constexpr std::array<LearningSpan, 3> kLearningSpans = {
    LearningSpan{"1 小时", 3600}, LearningSpan{"1 天", 86400}, LearningSpan{"7 天", std::int64_t{7} * 86400}};

// Until when learning mode is on at now; nothing when it is off.
[[nodiscard]] std::optional<platform::SystemTime> LearningUntil(const std::string& learnUntil,
                                                                const platform::SystemTime& now) noexcept;
// The LearnUntil value for a learning mode of seconds from now.
[[nodiscard]] std::string LearnUntilFor(const platform::SystemTime& now, std::int64_t seconds);
// What the main window and the tray tip add while it is on: "学习模式: 至 …".
[[nodiscard]] std::string LearningStateText(const platform::SystemTime& until);
// Writes LearnUntil (empty: off) to Set.ini at once. False when it was not written.
bool WriteLearnUntil(platform::ProfileFile& profile, const std::string& programDir, const std::string& learnUntil);

}  // namespace kavelin
