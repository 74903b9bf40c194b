#pragma once
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kavelin::platform::win32 {

// The system's handle of a file this file system opened; nullptr for any other File.
[[nodiscard]] void* NativeHandleOf(File& file) noexcept;

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileCreation creation) noexcept override;
  ProgramFileOpen OpenProgramFile(const std::string& path, std::unique_ptr<File>& file) noexcept override;
  bool PathExists(const std::string& path) noexcept override;
  bool GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept override;
  bool SetAttributes(const std::string& path, std::uint32_t attributes) noexcept override;
  bool MakeDirectory(const std::string& path) noexcept override;
  bool RemoveEmptyDirectory(const std::string& path) noexcept override;
  bool MoveReplacing(const std::string& from, const std::string& to) noexcept override;

  // Files created at these exact paths, and with folders true every folder
  // made, are labelled High with no write up from their first moment, so that
  // no program below can open them for writing in between. Set by an
  // elevated Kavelin before the object is used.
  void LabelHighWhenCreated(std::vector<std::string> paths, bool folders) noexcept;

 private:
  [[nodiscard]] bool LabelledHigh(const std::string& path) const noexcept;

  std::vector<std::string> highFiles_;
  bool highFolders_ = false;
};

}  // namespace kavelin::platform::win32
