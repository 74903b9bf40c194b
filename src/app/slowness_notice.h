#pragma once
// What the user is told when Kavelin itself was slow: a round of its watch,
// or a check of the programs it holds, took longer than a second (then new
// programs may have run a while before they were held), or its window thread
// did not answer and held programs were let run a moment each second (the
// stall relief). The details are in Diagnostics.txt.

#include <cstdint>
#include <string>

namespace kavelin::app {

// slowRoundMs: the longest slow round, 0 when none is to be told; stallMs:
// how long a stall that has ended lasted, 0 when none. Empty when both are 0.
[[nodiscard]] std::string SlownessNotice(std::uint64_t slowRoundMs, std::uint64_t stallMs);

}  // namespace kavelin::app
