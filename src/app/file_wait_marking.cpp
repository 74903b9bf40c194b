/*
 * Wraps the file system, version-info and profile-file interfaces so that a call reaching a file
 * holds a FileWaits::Scope for as long as it runs. Each wrapper forwards to the interface it was
 * built with and adds nothing else. Files opened through MarkedFileSystem come back wrapped in
 * MarkedFile, so their later reads, writes and close are marked too, not only the open. The
 * wrapped interfaces and the FileWaits are held by reference and must outlive the wrappers.
 */
#include "app/file_wait_marking.h"

#include <utility>

namespace kavelin::app {
namespace {

// An open file: reads and writes can wait too (a share that does not answer).
class MarkedFile final : public platform::File {
 public:
  // Owns the opened file; waits is only referred to, so it must outlive this object.
  MarkedFile(std::unique_ptr<platform::File> file, FileWaits& waits) noexcept : file_(std::move(file)), waits_(waits) {}

  bool Size(std::uint64_t& size) noexcept override {
    const FileWaits::Scope wait(waits_);
    return file_->Size(size);
  }
  bool Identify(platform::FileIdentity& identity) noexcept override {
    const FileWaits::Scope wait(waits_);
    return file_->Identify(identity);
  }
  bool ReadAt(std::uint64_t offset, std::span<std::byte> buffer, std::size_t& bytesRead) noexcept override {
    const FileWaits::Scope wait(waits_);
    return file_->ReadAt(offset, buffer, bytesRead);
  }
  bool WriteAt(std::uint64_t offset, std::span<const std::byte> data) noexcept override {
    const FileWaits::Scope wait(waits_);
    return file_->WriteAt(offset, data);
  }
  bool Resize(std::uint64_t size) noexcept override {
    const FileWaits::Scope wait(waits_);
    return file_->Resize(size);
  }
  // The reset runs inside the body so that the close happens while the scope is alive; left to
  // member destruction, it would run after the scope had ended, unmarked.
  ~MarkedFile() override {
    // Closing waits too, for whatever the system still writes.
    const FileWaits::Scope wait(waits_);
    file_.reset();
  }
  MarkedFile(const MarkedFile&) = delete;
  MarkedFile& operator=(const MarkedFile&) = delete;

 private:
  std::unique_ptr<platform::File> file_;
  FileWaits& waits_;
};

std::unique_ptr<platform::File> Marked(std::unique_ptr<platform::File> file, FileWaits& waits) noexcept {
  // A failed open stays null, with nothing to wrap.
  if (file == nullptr) return nullptr;
  try {
    // make_unique allocates before the constructor takes the pointer, so if the allocation throws,
    // file still owns the open file and can be handed back.
    return std::make_unique<MarkedFile>(std::move(file), waits);
  } catch (...) {
    return file;  // no memory for the marking: the file all the same
  }
}

}  // namespace

std::unique_ptr<platform::File> MarkedFileSystem::Open(const std::string& path, platform::FileAccess access,
                                                       platform::FileCreation creation) noexcept {
  const FileWaits::Scope wait(waits_);
  // One scope covers both the open and the wrapping; from then on the returned file marks its own
  // calls.
  return Marked(files_.Open(path, access, creation), waits_);
}

platform::ProgramFileOpen MarkedFileSystem::OpenProgramFile(const std::string& path,
                                                            std::unique_ptr<platform::File>& file) noexcept {
  const FileWaits::Scope wait(waits_);
  std::unique_ptr<platform::File> opened;
  const platform::ProgramFileOpen result = files_.OpenProgramFile(path, opened);
  // Only an opened file is wrapped; when none was opened, file is left as the caller passed it,
  // and the result is returned either way.
  if (opened != nullptr) file = Marked(std::move(opened), waits_);
  return result;
}

bool MarkedFileSystem::PathExists(const std::string& path) noexcept {
  const FileWaits::Scope wait(waits_);
  return files_.PathExists(path);
}

bool MarkedFileSystem::GetAttributes(const std::string& path, std::uint32_t& attributes) noexcept {
  const FileWaits::Scope wait(waits_);
  return files_.GetAttributes(path, attributes);
}

bool MarkedFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) noexcept {
  const FileWaits::Scope wait(waits_);
  return files_.SetAttributes(path, attributes);
}

bool MarkedFileSystem::MakeDirectory(const std::string& path) noexcept {
  const FileWaits::Scope wait(waits_);
  return files_.MakeDirectory(path);
}

bool MarkedFileSystem::RemoveEmptyDirectory(const std::string& path) noexcept {
  const FileWaits::Scope wait(waits_);
  return files_.RemoveEmptyDirectory(path);
}

bool MarkedFileSystem::MoveReplacing(const std::string& from, const std::string& to) noexcept {
  const FileWaits::Scope wait(waits_);
  return files_.MoveReplacing(from, to);
}

bool MarkedFileVersions::Load(const std::string& path, std::vector<std::byte>& data) noexcept {
  const FileWaits::Scope wait(waits_);
  return versions_.Load(path, data);
}

bool MarkedFileVersions::QueryTranslations(std::span<const std::byte> data,
                                           std::vector<platform::VersionTranslation>& translations) noexcept {
  // No scope here: the call is given the version data as bytes, not a path.
  return versions_.QueryTranslations(data, translations);
}

bool MarkedFileVersions::QueryString(std::span<const std::byte> data, const std::string& subBlock,
                                     std::string& value) noexcept {
  return versions_.QueryString(data, subBlock, value);
}

std::int32_t MarkedProfileFile::ReadInt(const std::string& section, const std::string& key, std::int32_t defaultValue,
                                        const std::string& path) noexcept {
  const FileWaits::Scope wait(waits_);
  return profile_.ReadInt(section, key, defaultValue, path);
}

bool MarkedProfileFile::ReadString(const std::string& section, const std::string& key, std::string& value,
                                   const std::string& path) noexcept {
  const FileWaits::Scope wait(waits_);
  return profile_.ReadString(section, key, value, path);
}

bool MarkedProfileFile::WriteString(const std::string& section, const std::string& key, const std::string& value,
                                    const std::string& path) noexcept {
  const FileWaits::Scope wait(waits_);
  return profile_.WriteString(section, key, value, path);
}

}  // namespace kavelin::app
