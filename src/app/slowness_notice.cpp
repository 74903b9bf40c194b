#include "app/slowness_notice.h"

namespace kavelin::app {
namespace {

// Seconds to a tenth, rounded up: "1.1" for 1,001 ms, so that a stall past a
// second never reads "1.0".
std::string Seconds(std::uint64_t ms) {
  const std::uint64_t tenths = (ms + 99) / 100;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

std::string SlownessNotice(std::uint64_t slowRoundMs, std::uint64_t stallMs) {
  std::string notice;
  if (slowRoundMs != 0) {
    notice += "Kavelin检查程序时有一轮用了" + Seconds(slowRoundMs) + "秒, 这期间新启动的程序可能未被及时拦截。";
  }
  if (stallMs != 0) {
    if (!notice.empty()) notice += "\n";
    notice += "Kavelin的窗口曾" + Seconds(stallMs) + "秒未响应, 这期间被拦截的程序每秒被放行片刻。";
  }
  if (!notice.empty()) notice += "\n详见Diagnostics.txt。";
  return notice;
}

}  // namespace kavelin::app
