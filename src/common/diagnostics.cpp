#include "common/diagnostics.h"

#include <atomic>
#include <thread>

namespace kavelin::diagnostics {
namespace {

std::atomic<Sink*> installed{nullptr};
// Notes under way: the sink they use must stay until they are done.
std::atomic<int> writing{0};
thread_local bool noting = false;

}  // namespace

void Install(Sink* sink) noexcept {
  installed.store(sink);
  if (sink != nullptr) return;
  while (writing.load() != 0) std::this_thread::yield();
}

void Note(const Event& event) noexcept {
  if (noting) return;
  noting = true;
  ++writing;
  if (Sink* sink = installed.load()) sink->Write(event);
  --writing;
  noting = false;
}

}  // namespace kavelin::diagnostics
