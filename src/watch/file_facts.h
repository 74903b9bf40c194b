#pragma once
// Facts about a program file: the MD5 hash of its contents and the strings of
// its version resource. Every routine gives the empty text when the fact
// cannot be had.

#include <cstddef>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace kavelin {

// 32 upper-case hexadecimal digits; empty for a missing, unreadable or empty file.
[[nodiscard]] std::string GetFileMd5(platform::FileSystem& files, const std::string& path) noexcept;
// The hash text of the bytes.
[[nodiscard]] std::string Md5Hex(std::span<const std::byte> bytes);
// Two upper-case hexadecimal digits per byte, in order.
[[nodiscard]] std::string BytesToHex(std::span<const std::byte> bytes);

}  // namespace kavelin
