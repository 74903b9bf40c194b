#pragma once
// What the prompt says of the programs that wait behind the one it shows,
// and the question before they are all ended.

#include <cstdint>
#include <string>

namespace kavelin {

// The link that ends every program waiting for a decision, the one shown included.
inline constexpr const char* kBlockAllLinkText = "全部阻止";

// "还有N个程序等待处理", or nothing while none waits.
[[nodiscard]] inline std::string WaitingText(std::int32_t waiting) {
  return waiting > 0 ? "还有" + std::to_string(waiting) + "个程序等待处理" : std::string();
}

// The box that applies the decision to the waiting programs of the same file.
[[nodiscard]] inline std::string SameFileText(std::int32_t sameFile) {
  return "同样处理运行同一文件的" + std::to_string(sameFile) + "个等待中的程序";
}

// Asked once before "全部阻止" ends them.
[[nodiscard]] inline std::string BlockAllQuestion(std::int32_t undecided) {
  return "阻止全部" + std::to_string(undecided) + "个等待中的程序?";
}

}  // namespace kavelin
