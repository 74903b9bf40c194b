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
  struct Answer {
    Result Signature;
    // The file at the path was not the one judged (or could not be held to
    // it): nothing was checked, and Signature is nullopt.
    bool FileChanged = false;
  };

  // files and signatures are used on the checker's thread only.
  SignatureChecker(platform::FileSystem& files, platform::Signatures& signatures, std::function<void()> wake);
  ~SignatureChecker();
  SignatureChecker(const SignatureChecker&) = delete;
  SignatureChecker& operator=(const SignatureChecker&) = delete;

  // Starts the thread; false when it could not be started (requests are then
  // never answered, and the prompt keeps saying that it checks).
  [[nodiscard]] bool Start() noexcept;

  // Asks for the file's signature; 0 when the request could not be taken.
  // With judged, the identity the file had when it was hashed, the file is
  // checked through a handle held to that very file, and not at all when
  // the path names another by then.
  [[nodiscard]] Ticket Request(const std::string& path,
                               const std::optional<platform::FileIdentity>& judged = std::nullopt) noexcept;
  // The answer once the check is done: true and answer set, the ticket then
  // spent; false while it is being checked.
  [[nodiscard]] bool Take(Ticket ticket, Answer& answer) noexcept;
  // Checks path once for nobody: the first check of a process builds the
  // system's certificate machinery (a third of a second under Wine), which
  // the first prompt should not wait for.
  void WarmUp(const std::string& path) noexcept;
  // A request whose answer is no longer wanted.
  void Drop(Ticket ticket) noexcept;

 private:
  struct Job {
    Ticket For = 0;
    std::string Path;
    std::optional<platform::FileIdentity> Judged;
  };
  void Run();
  Answer Check(const Job& job);

  platform::FileSystem& files_;
  platform::Signatures& signatures_;
  std::function<void()> wake_;

  std::mutex mutex_;
  std::condition_variable work_;
  bool stopping_ = false;
  Ticket next_ = 1;
  std::deque<Job> queue_;
  std::map<Ticket, std::optional<Answer>> tickets_;  // nullopt until checked
  std::thread thread_;

  // The checker's thread only.
  FileIdentityCache<platform::Signature> cache_{1024, std::size_t{1} << 20};
};

}  // namespace kavelin
