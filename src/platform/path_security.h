#pragma once
// Who may change a program file and the folders above it: the owner and the
// access-allowed entries of each one's DACL, as facts the portable code judges
// (settings/admin_only_path.h); and the few steps that put Kavelin into a
// folder only administrators can change.

#include <cstdint>
#include <string>
#include <vector>

namespace kavelin::platform {

// The accounts that may change what an elevated program runs; every other SID
// (users, groups, services, a SID that could not be told) is Other.
enum class Trustee : std::uint8_t { Administrators, System, TrustedInstaller, CreatorOwner, Other };

// Access rights as Windows numbers them. On a folder, WriteData and
// AppendData are the rights to add a file and to add a subfolder.
namespace rights {
inline constexpr std::uint32_t kWriteData = 0x0002;
inline constexpr std::uint32_t kAppendData = 0x0004;
inline constexpr std::uint32_t kDeleteChild = 0x0040;
inline constexpr std::uint32_t kDelete = 0x0001'0000;
inline constexpr std::uint32_t kWriteDac = 0x0004'0000;
inline constexpr std::uint32_t kWriteOwner = 0x0008'0000;
inline constexpr std::uint32_t kGenericAll = 0x1000'0000;
inline constexpr std::uint32_t kGenericWrite = 0x4000'0000;
}  // namespace rights

// One access-allowed entry (deny entries only take rights away and are left out).
struct AllowedAce {
  Trustee Who = Trustee::Other;
  std::uint32_t Mask = 0;
  bool InheritOnly = false;  // given to what is created inside, not to this object
  friend bool operator==(const AllowedAce&, const AllowedAce&) = default;
};

struct ObjectSecurity {
  Trustee Owner = Trustee::Other;
  bool NullDacl = false;  // no DACL at all: everyone may do everything
  std::vector<AllowedAce> Allowed;
  friend bool operator==(const ObjectSecurity&, const ObjectSecurity&) = default;
};

struct PathSecurity {
  bool OnShare = false;  // on a network share: the server decides, not this machine's DACLs
  // The file first, then each folder above it up to the drive's root.
  std::vector<ObjectSecurity> Chain;
};

class PathSecurityReader {
 public:
  virtual ~PathSecurityReader() = default;
  // The facts of the file at path, as it really lies (links on the way
  // resolved). False when the file or any folder above it could not be read.
  [[nodiscard]] virtual bool Read(const std::string& path, PathSecurity& facts) noexcept = 0;
};

// The steps of putting Kavelin into the system's programs folder.
class InstallFolder {
 public:
  virtual ~InstallFolder() = default;
  // The system's folder for programs (the known folder, not the environment's
  // %ProgramFiles%, which the user may set).
  [[nodiscard]] virtual bool ProgramsFolder(std::string& path) noexcept = 0;
  // Creates the folder, or takes the one there, and gives it the
  // Administrators group as owner and a DACL of its own (nothing inherited):
  // full control to Administrators and SYSTEM, read and run to everyone else,
  // passed on to what is put in it. Needs an elevated token.
  [[nodiscard]] virtual bool MakeAdminOnlyFolder(const std::string& path) noexcept = 0;
  [[nodiscard]] virtual bool Exists(const std::string& path) noexcept = 0;
  // Copies a file over whatever stands at to (a read-only one included); the
  // copy takes the folder's inherited DACL.
  [[nodiscard]] virtual bool CopyReplacing(const std::string& from, const std::string& to) noexcept = 0;
};

}  // namespace kavelin::platform
