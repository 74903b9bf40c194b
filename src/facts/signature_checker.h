#pragma once
// Checks code signatures on a thread of its own, so that neither the hold
// nor the window waits for one: checking a signature reads the whole file,
// and an installer may be gigabytes long.
//
// Threads: Request and Take may be called from any thread; the signatures
// are checked, and wake is called after each result, on the checker's own
// thread. The results of files whose identity carries an update sequence
// number are kept while the file stays as it was (as hashes are); every other
// file is checked again at each request.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "facts/file_identity_cache.h"
#include "platform/file_system.h"
#include "platform/signatures.h"

namespace kavelin {

namespace platform {
// What a kept signature holds beyond its entry, found by the identity cache.
[[nodiscard]] inline std::size_t HeldBytes(const Signature& value) noexcept {
  return value.Signer.size() + value.SignerKey.size();
}
}  // namespace platform

class SignatureChecker {
 public:
  using Ticket = std::uint64_t;  // never 0
  // The result of a check: nullopt when the file could not be read.
  using Result = std::optional<platform::Signature>;

  // files and signatures are used on the checker's thread only.
  SignatureChecker(platform::FileSystem& files, platform::Signatures& signatures, std::function<void()> wake);
  ~SignatureChecker();
  SignatureChecker(const SignatureChecker&) = delete;
  SignatureChecker& operator=(const SignatureChecker&) = delete;

  // Starts the thread; false when it could not be started (requests are then
  // never answered, and the prompt keeps saying that it checks).
  [[nodiscard]] bool Start() noexcept;

  // Asks for the file's signature; 0 when the request could not be taken.
  [[nodiscard]] Ticket Request(const std::string& path) noexcept;
  // The result once the check is done: true and result set, the ticket then
  // spent; false while it is being checked.
  [[nodiscard]] bool Take(Ticket ticket, Result& result) noexcept;
  // Checks path once for nobody: the first check of a process builds the
  // system's certificate machinery (a third of a second under Wine), which
  // the first prompt should not wait for.
  void WarmUp(const std::string& path) noexcept;
  // A request whose answer is no longer wanted.
  void Drop(Ticket ticket) noexcept;

 private:
  void Run();
  Result Check(const std::string& path);

  platform::FileSystem& files_;
  platform::Signatures& signatures_;
  std::function<void()> wake_;

  std::mutex mutex_;
  std::condition_variable work_;
  bool stopping_ = false;
  Ticket next_ = 1;
  std::deque<std::pair<Ticket, std::string>> queue_;
  std::map<Ticket, std::optional<Result>> tickets_;  // nullopt until checked
  std::thread thread_;

  // The checker's thread only.
  FileIdentityCache<platform::Signature> cache_{1024, std::size_t{1} << 20};
};

}  // namespace kavelin
