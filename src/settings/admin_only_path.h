#pragma once
// Whether a program file may be started elevated without a prompt: only when
// no one but Administrators, SYSTEM and TrustedInstaller can replace it,
// change it, or change who may. Anyone else who could would get their own
// code run with an administrator's rights at the next logon.

#include <cstdint>
#include <string>

#include "platform/path_security.h"

namespace kavelin {

enum class PathVerdict : std::uint8_t {
  AdminOnly,         // the file and every folder above it
  OnShare,           // the server's rights decide, whatever this machine reads
  OwnerNotAdmin,     // an owner may always rewrite the DACL
  WritableByOthers,  // an entry lets some other account write, delete or re-own
  Unreadable,        // what could not be read is not taken on trust
};

// The verdict on facts read from the file up: the file and its own folder
// fail for any right to write (in its own folder a file can be added beside
// the exe: a DLL, an own file made first); the folders above it fail only for
// rights that can replace what is on the path (delete, delete a child, write
// the DACL or the owner, generic write or all), since adding a new entry to
// them changes nothing below. An inherit-only entry gives nothing on the
// object itself; CREATOR OWNER counts only as such.
[[nodiscard]] PathVerdict JudgePath(const platform::PathSecurity& facts) noexcept;

// Reads and judges; Unreadable when reading fails.
[[nodiscard]] PathVerdict JudgePathAt(platform::PathSecurityReader& reader, const std::string& path) noexcept;

}  // namespace kavelin
