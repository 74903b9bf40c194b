#pragma once
// What the windows that add rules tell the user, all as warnings.

#include <string_view>

namespace kavelin {

inline constexpr std::string_view kBanFailedText = "封禁失败";
inline constexpr std::string_view kFileMissingText = "文件不存在";
inline constexpr std::string_view kNoHashText = "无法获取文件Hash值";
inline constexpr std::string_view kDuplicateRuleText = "已存在相同规则";
// The picker's one message after its last program, when any was a duplicate.
inline constexpr std::string_view kSomeDuplicatesText = "已完成，部分重复";

}  // namespace kavelin
