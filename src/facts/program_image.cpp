#include "facts/program_image.h"

#include <memory>

namespace kavelin {

namespace {

ProgramImage Examine(platform::FileSystem& files, platform::Processes& processes, std::uint32_t pid,
                     const std::string& path, std::unique_ptr<platform::File>& file) {
  ProgramImage image;
  switch (files.OpenProgramFile(path, file)) {
    case platform::ProgramFileOpen::Opened: break;
    case platform::ProgramFileOpen::OpenForWriting: image.Proof = ImageProof::OpenForWriting; return image;
    case platform::ProgramFileOpen::Failed: return image;
  }
  // No writer gets past the handle: the identity read now holds for the
  // bytes hashed through it.
  platform::FileIdentity identity;
  if (file->Identify(identity)) image.Identity = identity;
  FileHashes hashes = GetOpenFileHashes(*file);
  if (hashes.Md5.empty()) return image;
  // Asked after the hash, through the same handle, which no writer could
  // get past meanwhile: the bytes hashed are the bytes of the file asked about.
  switch (processes.MatchImage(pid, *file)) {
    case platform::ImageMatch::Same:
      image.Hashes = std::move(hashes);
      image.Proof = ImageProof::Shown;
      break;
    case platform::ImageMatch::Different: image.Proof = ImageProof::NotTheImage; break;
    case platform::ImageMatch::Unknown: image.Proof = ImageProof::Unproven; break;
  }
  return image;
}

}  // namespace

ProgramImage ExamineProgramImage(platform::FileSystem& files, platform::Processes& processes, std::uint32_t pid,
                                 const std::string& path, std::unique_ptr<platform::File>* opened) noexcept {
  ProgramImage image;
  std::unique_ptr<platform::File> file;
  try {
    image = Examine(files, processes, pid, path, file);
  } catch (...) {
    image = ProgramImage{};
    file.reset();
  }
  if (opened != nullptr) *opened = std::move(file);
  return image;
}

const char* ImageProofNote(ImageProof proof) noexcept {
  switch (proof) {
    case ImageProof::OpenForWriting: return "此程序的文件正被其它程序写入, 无法确认";
    case ImageProof::NotTheImage: return "此路径上的文件不是正在运行的程序";
    case ImageProof::Unproven: return "无法确认此路径上的文件就是正在运行的程序";
    case ImageProof::TooSlow: return "此程序的文件未能及时读完, 无法确认";
    default: return "";
  }
}

}  // namespace kavelin
