#pragma once
// The file system the store tests run against, with a fresh empty folder in
// it: the in-memory fake on the host, the real disk under Windows (a new
// temporary folder, removed with everything in it afterwards). The same test
// source thus checks the logic on the host and the real file system calls
// (read-only attribute really set and lifted) under Wine.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fake/fake_file_system.h"
#include "platform/file_system.h"

namespace kavelin::test {

class ScratchFiles {
 public:
  ScratchFiles();
  ~ScratchFiles();
  ScratchFiles(const ScratchFiles&) = delete;
  ScratchFiles& operator=(const ScratchFiles&) = delete;

  [[nodiscard]] platform::FileSystem& Files() noexcept { return *files_; }
  // The folder's path followed by a backslash and name.
  [[nodiscard]] std::string PathOf(std::string_view name) const;

  // Raw access for set-up and checks, through the same file system.
  void Write(std::string_view name, std::string_view bytes);
  [[nodiscard]] std::string Read(std::string_view name);
  [[nodiscard]] bool IsReadOnly(std::string_view name);
  void SetReadOnly(std::string_view name, bool readOnly);

  // The fake, for tests that make single operations fail; nullptr on Windows.
  [[nodiscard]] platform::fake::FakeFileSystem* Fake() noexcept { return fake_; }

 private:
  std::unique_ptr<platform::FileSystem> files_;
  platform::fake::FakeFileSystem* fake_ = nullptr;
  std::string folder_;
};

}  // namespace kavelin::test
