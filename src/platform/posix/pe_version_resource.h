#pragma once
// The host's way to the version data of a Windows program file: the PE
// image's RT_VERSION resource (name 1, first language), read through the
// file system. Every offset and length taken from the file is checked against
// the file and the section it claims to lie in, so a damaged or hostile file
// gives "no version data" and never a read out of bounds.

#include <cstddef>
#include <vector>

#include "platform/file_system.h"

namespace kavelin::platform::posix {

// The bytes of the version resource (a VS_VERSIONINFO block); false when the
// file is no PE image or has none. data is untouched on failure.
[[nodiscard]] bool ReadPeVersionResource(File& file, std::vector<std::byte>& data) noexcept;

}  // namespace kavelin::platform::posix
