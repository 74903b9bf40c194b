#pragma once
// Facts about a program file: the MD5 and SHA-256 hashes of its contents and
// the strings of its version resource. Every routine gives the empty text
// when the fact cannot be had.

#include <cstddef>
#include <span>
#include <string>

#include "platform/file_system.h"
#include "platform/file_version.h"

namespace kavelin {

// Both hashes of one read of a file: MD5 names the file in Trust.dat, and
// SHA-256 tells apart two files made to share an MD5. Both or neither: each
// is empty when either cannot be had.
struct FileHashes {
  std::string Md5;     // 32 upper-case hexadecimal digits
  std::string Sha256;  // 64 upper-case hexadecimal digits
  friend bool operator==(const FileHashes&, const FileHashes&) = default;
};

// Both hashes of the file; empty for a missing, unreadable or empty file.
// The file is read once, in blocks, so neither its size nor memory limits what can be hashed.
[[nodiscard]] FileHashes GetFileHashes(platform::FileSystem& files, const std::string& path) noexcept;
// The same for a file already open for reading.
[[nodiscard]] FileHashes GetOpenFileHashes(platform::File& file) noexcept;

// 32 upper-case hexadecimal digits; empty for a missing, unreadable or empty file.
// The file is read in blocks, so neither its size nor memory limits what can be hashed.
[[nodiscard]] std::string GetFileMd5(platform::FileSystem& files, const std::string& path) noexcept;
// The same for a file already open for reading.
[[nodiscard]] std::string GetOpenFileMd5(platform::File& file) noexcept;
// The hash text of the bytes; empty when the platform cannot hash.
[[nodiscard]] std::string Md5Hex(std::span<const std::byte> bytes);
[[nodiscard]] std::string Sha256Hex(std::span<const std::byte> bytes);
// Two upper-case hexadecimal digits per byte, in order.
[[nodiscard]] std::string BytesToHex(std::span<const std::byte> bytes);

// The longest version string kept, in ANSI bytes.
inline constexpr std::size_t kVersionStringMaxBytes = 255;

// The named string ("CompanyName", "FileDescription") of the file's version
// resource, from its first translation only; at most kVersionStringMaxBytes
// ANSI bytes, never ending in half a double-byte character. Empty when the
// file is missing, a folder, or lacks the string.
[[nodiscard]] std::string GetVersionString(platform::FileSystem& files, platform::FileVersionInfo& versions,
                                           const std::string& path, const std::string& name) noexcept;

}  // namespace kavelin
