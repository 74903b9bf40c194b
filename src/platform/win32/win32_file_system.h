#pragma once
#include "platform/file_system.h"

namespace kavelin::platform::win32 {

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileCreation creation) noexcept override;
  bool PathExists(const std::string& path) noexcept override;
  bool GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept override;
  bool SetAttributes(const std::string& path, std::uint32_t attributes) noexcept override;
  bool MakeDirectory(const std::string& path) noexcept override;
  bool RemoveEmptyDirectory(const std::string& path) noexcept override;
};

}  // namespace kavelin::platform::win32
