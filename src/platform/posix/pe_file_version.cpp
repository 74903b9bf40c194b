// The version API on the host: version data from the PE resource, queries by
// walking its blocks, text from UTF-16LE through iconv.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "platform/file_version.h"
#include "platform/posix/pe_version_resource.h"
#include "platform/posix/version_blocks.h"

namespace kavelin::platform {
namespace {

// UTF-16LE to UTF-8; a unit iconv refuses (a lone surrogate) becomes '?'.
std::string Utf16LeToUtf8(std::span<const std::byte> utf16) {
  // Wrapping the iconv handle in a local struct closes it on every exit, including the throw just
  // below and any exception from appending to out.
  struct Converter {
    iconv_t Handle = iconv_open("UTF-8", "UTF-16LE");
    ~Converter() {
      if (Handle != reinterpret_cast<iconv_t>(-1)) iconv_close(Handle);
    }
  } converter;
  iconv_t cd = converter.Handle;
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no UTF-16LE converter");
  std::string out;
  char* in = const_cast<char*>(reinterpret_cast<const char*>(utf16.data()));
  // An odd trailing byte is dropped, so only whole 16-bit units are converted.
  std::size_t inLeft = utf16.size() & ~std::size_t{1};
  char buffer[256];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    // Each call converts as much as fits in the 256-byte buffer, and what it produced is appended
    // before the result is examined, so output from a call that stopped on an error is kept.
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    // E2BIG only means the buffer filled, so the loop runs again with a fresh buffer; a return
    // other than -1 means the input is used up.
    if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // Any other error skips one unit (or the last byte pair) and writes '?' for it, and the reset
    // call clears iconv's state before conversion resumes.
    const std::size_t skip = std::min<std::size_t>(inLeft, 2);
    in += skip;
    inLeft -= skip;
    out += '?';
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

class PeFileVersionInfo final : public FileVersionInfo {
 public:
  explicit PeFileVersionInfo(FileSystem& files) noexcept : files_(files) {}

  bool Load(const std::string& path, std::vector<std::byte>& data) noexcept override {
    const auto file = files_.Open(path, FileAccess::Read, FileCreation::OpenExisting);
    return file && posix::ReadPeVersionResource(*file, data);
  }

  bool QueryTranslations(std::span<const std::byte> data,
                         std::vector<VersionTranslation>& translations) noexcept override {
    try {
      posix::VersionValue value;
      // The translation table is taken at its declared value length, not up to the block's end.
      if (!posix::FindVersionValue(data, "\\VarFileInfo\\Translation", value)) return false;
      translations = DecodeVersionTranslations(value.Declared);
      return true;
    } catch (...) {
      return false;
    }
  }

  bool QueryString(std::span<const std::byte> data, const std::string& subBlock, std::string& value) noexcept override {
    try {
      posix::VersionValue found;
      if (!posix::FindVersionValue(data, subBlock, found)) return false;
      // Up to the first NUL unit, but never past the end of the block.
      auto text = found.ToBlockEnd;
      std::size_t units = 0;
      // Example: bytes 41 00 42 00 00 00 give units = 2, so two units are converted; without a NUL
      // unit the count stops once fewer than two bytes remain.
      while (2 * units + 1 < text.size() && (text[2 * units] != std::byte{0} || text[2 * units + 1] != std::byte{0})) {
        ++units;
      }
      value = Utf16LeToUtf8(text.first(2 * units));
      return true;
    } catch (...) {
      return false;
    }
  }

 private:
  FileSystem& files_;
};

}  // namespace

// The reader keeps a reference to files, so the file system must outlive it.
std::unique_ptr<FileVersionInfo> NewFileVersionInfo(FileSystem& files) {
  return std::make_unique<PeFileVersionInfo>(files);
}

}  // namespace kavelin::platform
