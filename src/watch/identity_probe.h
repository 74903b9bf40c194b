#pragma once
// The identity of a program file (volume, file ID, size, times), read for
// the watch on a thread of its own and waited for only so long. The watch
// asks it to let a program whose trusted file the hash cache knows run on
// unheld; a file another program holds up (an oplock whose break it never
// acknowledges) must not stop the thread that holds. Past the patience the
// answer is "not known", and the program is held and judged as any other.
// While the thread is still stuck on one file, every later ask is answered
// "not known" at once.
//
// Made over the caller's file system instead, it reads on the caller's
// thread: the host tests that count rounds run so.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kavelin {

class IdentityProbe {
 public:
  // Made on the thread; shared, so that a test can lend its own files.
  using MakeFiles = std::function<std::shared_ptr<platform::FileSystem>()>;
  // A local file's identity takes well under a millisecond to read; a file
  // that takes longer is held and read by the file readers instead.
  static constexpr std::chrono::milliseconds kPatience{5};
  // How long Stop waits for the thread; one stuck on a file is left to end
  // with the process.
  static constexpr std::chrono::milliseconds kStopWait{1000};

  // Reads on a thread of its own, with files made there.
  IdentityProbe(MakeFiles make, std::chrono::milliseconds patience = kPatience);
  // Reads on the caller's thread, through files.
  explicit IdentityProbe(platform::FileSystem& files) noexcept : inline_(&files) {}
  ~IdentityProbe() { Stop(); }
  IdentityProbe(const IdentityProbe&) = delete;
  IdentityProbe& operator=(const IdentityProbe&) = delete;

  // True, and identity set, when the file at path was opened and identified
  // within the patience; identity is untouched otherwise.
  [[nodiscard]] bool Identify(const std::string& path, platform::FileIdentity& identity) noexcept;
  void Stop() noexcept;

 private:
  struct Shared;
  static void Work(const std::shared_ptr<Shared>& shared) noexcept;

  platform::FileSystem* inline_ = nullptr;
  // Shared with the thread, which may outlive this object when stuck.
  std::shared_ptr<Shared> shared_;
  std::chrono::milliseconds patience_{kPatience};
};

// Opens the file at path for reading and reads its identity.
[[nodiscard]] bool ReadFileIdentity(platform::FileSystem& files, const std::string& path,
                                    platform::FileIdentity& identity) noexcept;

}  // namespace kavelin
