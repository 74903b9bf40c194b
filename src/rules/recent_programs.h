#pragma once
// The programs the current user started lately, as the Windows shell records
// them under its UserAssist key: one registry value per program, the value's
// name being the program's path with its Latin letters rotated by 13 places.
// Current Windows versions keep programs under the executable key's GUID and
// write a program in a known folder as that folder's GUID followed by the
// rest of the path ("{6D809377-6AF0-444B-8957-A3773F02200E}\Tools\a.exe");
// early versions prefixed every name ("UEME_RUNPATH:C:\Tools\a.exe").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"

namespace kavelin {

// The two keys read, under HKEY_CURRENT_USER, in this order.
inline constexpr const char* kUserAssistEarlyKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\"
    "{75048700-EF1F-11D0-9888-006097DEACF9}\\Count";
inline constexpr const char* kUserAssistProgramsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\"
    "{CEBFF5CD-ACE2-4F4F-9178-9926F41749EA}\\Count";

// Latin letters rotated by 13 places, keeping their case; everything else as it is.
[[nodiscard]] std::string Rot13(std::string_view text);
// A drive path ("X:\...") ending in .exe, .com or .scr, in any case.
[[nodiscard]] bool IsProgramPath(std::string_view text) noexcept;
// An existing file (not a folder).
[[nodiscard]] bool IsExistingFile(platform::FileSystem& files, const std::string& path) noexcept;
// The path a UserAssist value name stands for: rotated back, a prefix before
// the first ":" dropped where it is one (longer than a drive letter), and a
// leading known-folder GUID turned into its folder. Not yet checked.
[[nodiscard]] std::string DecodeUserAssistName(std::string_view name, platform::ShellFolders& folders);

// The existing programs the shell recorded, on fixed (not removable or CD)
// drives, each path once (without regard to case), in the order of the values.
[[nodiscard]] std::vector<std::string> EnumRecentPrograms(platform::Registry& registry, platform::FileSystem& files,
                                                          platform::ShellFolders& folders);

}  // namespace kavelin
